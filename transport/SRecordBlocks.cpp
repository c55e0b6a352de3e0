/*
 * Reads the whole text through the block reader once and keeps each block's position. One
 * malformed record discards every block, while empty text counts as whole with no blocks.
 */
#include "transport/SRecordBlocks.h"

#include "transport/SRecordBlockReader.h"

SRecordBlocks::SRecordBlocks(std::span<const unsigned char> text) : text_(text)
{
    SRecordBlockReader reader(text);
    Block block{};
    SRecordBlockReader::Result read = SRecordBlockReader::Result::Block;
    while ((read = reader.next(block.start, block.length)) == SRecordBlockReader::Result::Block)
        blocks_.push_back(block);
    whole_ = read == SRecordBlockReader::Result::End;
    if (!whole_)
        blocks_.clear();
}
