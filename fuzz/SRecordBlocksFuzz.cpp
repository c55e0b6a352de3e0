// The S-record block reader of the SEP download over any text: every block lies inside the text,
// the blocks follow each other without a gap, each starts with a record, and reading ends at the
// text's end or at a malformed record. The blocks cut once for several downloads are exactly the
// reader's, and read whole exactly when the reader reaches the end.
#include "transport/SRecordBlockReader.h"
#include "transport/SRecordBlocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr uint32_t kBlockSize = 0x2C00;
// A record is at most 4 + 2 x 255 characters, and two line ends follow it.
constexpr uint32_t kLongestRecord = 4 + 2 * 255 + 2;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

uint32_t leadingLineEnds(const uint8_t *data, uint32_t size)
{
    uint32_t skipped = 0;
    while (skipped < 2 && skipped < size && (data[skipped] == '\r' || data[skipped] == '\n'))
        ++skipped;
    return skipped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const auto length = static_cast<uint32_t>(size);
    const std::span<const unsigned char> text(data, length);
    SRecordBlockReader reader(text);
    uint32_t expectedStart = leadingLineEnds(data, length);
    std::vector<SRecordBlocks::Block> read;
    bool whole = false;
    for (;;) {
        uint32_t start = 0;
        uint32_t blockLength = 0;
        const SRecordBlockReader::Result result = reader.next(start, blockLength);
        if (result == SRecordBlockReader::Result::End) {
            require(expectedStart == length);
            whole = true;
            break;
        }
        if (result == SRecordBlockReader::Result::Malformed) {
            require(expectedStart < length);
            break;
        }
        require(start == expectedStart);
        require(blockLength > 0 && blockLength <= length - start);
        require(blockLength < kBlockSize + kLongestRecord);
        require(data[start] == 'S');
        expectedStart = start + blockLength;
        read.push_back({start, blockLength});
    }
    const SRecordBlocks blocks(text);
    require(blocks.whole() == whole && blocks.cut(text));
    require(blocks.blocks().size() == (whole ? read.size() : 0));
    for (std::size_t i = 0; i < blocks.blocks().size(); ++i)
        require(blocks.blocks()[i].start == read[i].start && blocks.blocks()[i].length == read[i].length);
    return 0;
}
