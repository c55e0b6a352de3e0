#include "transport/SRecordBlockReader.h"

#include <array>

namespace {

constexpr uint32_t kBlockSize = 0x2C00;
constexpr uint32_t kRecordHead = 4; // "S", type, two count digits

// Every character read once through a table: the image is read whole before a download, and a
// call into the C locale per character made that most of a flash's own CPU time.
constexpr std::array<signed char, 256> kHexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        values['0' + digit] = static_cast<signed char>(digit);
    for (int letter = 0; letter < 6; ++letter) {
        values['A' + letter] = static_cast<signed char>(10 + letter);
        values['a' + letter] = static_cast<signed char>(10 + letter);
    }
    return values;
}();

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

int SRecordBlockReader::byteAt(uint32_t position) const
{
    const int high = kHexValues[text_[position]];
    const int low = kHexValues[text_[position + 1]];
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

uint32_t SRecordBlockReader::recordLength(uint32_t position) const
{
    const uint32_t left = length_ - position;
    if (left < kRecordHead || text_[position] != 'S' || addressBytes(text_[position + 1]) == 0)
        return 0;
    const int countByte = byteAt(position + 2);
    if (countByte < 0)
        return 0;
    const auto count = static_cast<uint32_t>(countByte);
    const uint32_t length = kRecordHead + 2 * count;
    // The count covers the address and the checksum at least.
    if (count < addressBytes(text_[position + 1]) + 1 || length > left)
        return 0;
    unsigned sum = count;
    for (uint32_t i = position + kRecordHead; i < position + length; i += 2) {
        const int byte = byteAt(i);
        if (byte < 0)
            return 0;
        sum += static_cast<unsigned>(byte);
    }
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
