#include "transport/SRecordBlockReader.h"

#include "foundation/HexText.h"

#include <cctype>

namespace {

constexpr uint32_t kBlockSize = 0x2C00;
constexpr uint32_t kRecordHead = 4; // "S", type, two count digits

bool isLineEnd(unsigned char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

SRecordBlockReader::SRecordBlockReader(const unsigned char *text, uint32_t length)
    : text_(text), length_(length), position_(0)
{
    position_ = skipLineEnds(0);
}

uint32_t SRecordBlockReader::skipLineEnds(uint32_t position) const
{
    for (int i = 0; i < 2 && position < length_ && isLineEnd(text_[position]); ++i)
        ++position;
    return position;
}

bool SRecordBlockReader::isHexDigit(uint32_t position) const
{
    return std::isxdigit(text_[position]) != 0;
}

uint32_t SRecordBlockReader::recordLength(uint32_t position) const
{
    const uint32_t left = length_ - position;
    if (left < kRecordHead || text_[position] != 'S' || !std::isdigit(text_[position + 1]) ||
        !isHexDigit(position + 2) || !isHexDigit(position + 3))
        return 0;
    const uint32_t count = Common::hexDigitsToByte(reinterpret_cast<const char *>(text_ + position + 2));
    const uint32_t length = kRecordHead + 2 * count;
    if (length > left)
        return 0;
    for (uint32_t i = position + kRecordHead; i < position + length; ++i) {
        if (!isHexDigit(i))
            return 0;
    }
    return length;
}

SRecordBlockReader::Result SRecordBlockReader::next(uint32_t &start, uint32_t &length)
{
    if (position_ >= length_)
        return Result::End;
    start = position_;
    uint32_t end = position_;
    while (end < length_ && end - start < kBlockSize) {
        const uint32_t record = recordLength(end);
        if (record == 0)
            return Result::Malformed;
        end = skipLineEnds(end + record);
    }
    position_ = end;
    length = end - start;
    return Result::Block;
}
