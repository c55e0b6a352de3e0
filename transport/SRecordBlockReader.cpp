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

// The address width in bytes of each record type; 0 for a type that does not exist (S4).
uint32_t addressBytes(unsigned char type)
{
    switch (type) {
    case '0':
    case '1':
    case '5':
    case '9':
        return 2;
    case '2':
    case '6':
    case '8':
        return 3;
    case '3':
    case '7':
        return 4;
    default:
        return 0;
    }
}

} // namespace

SRecordBlockReader::SRecordBlockReader(std::span<const unsigned char> text)
    : text_(text), length_(static_cast<uint32_t>(text.size())), position_(0)
{
    position_ = skipLineEnds(0);
}

bool SRecordBlockReader::isWhole(std::span<const unsigned char> text)
{
    SRecordBlockReader reader(text);
    uint32_t start = 0;
    uint32_t length = 0;
    Result read = Result::Block;
    while (read == Result::Block)
        read = reader.next(start, length);
    return read == Result::End;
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

// Two hex digits at the position, already checked.
unsigned char SRecordBlockReader::byteAt(uint32_t position) const
{
    return Common::hexDigitsToByte(reinterpret_cast<const char *>(text_.data() + position));
}

uint32_t SRecordBlockReader::recordLength(uint32_t position) const
{
    const uint32_t left = length_ - position;
    if (left < kRecordHead || text_[position] != 'S' || addressBytes(text_[position + 1]) == 0 ||
        !isHexDigit(position + 2) || !isHexDigit(position + 3))
        return 0;
    const uint32_t count = byteAt(position + 2);
    const uint32_t length = kRecordHead + 2 * count;
    // The count covers the address and the checksum at least.
    if (count < addressBytes(text_[position + 1]) + 1 || length > left)
        return 0;
    for (uint32_t i = position + kRecordHead; i < position + length; ++i) {
        if (!isHexDigit(i))
            return 0;
    }
    unsigned sum = count;
    for (uint32_t i = position + kRecordHead; i < position + length; i += 2)
        sum += byteAt(i);
    // The checksum byte makes the low byte of the whole sum all ones.
    return (sum & 0xFF) == 0xFF ? length : 0;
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
