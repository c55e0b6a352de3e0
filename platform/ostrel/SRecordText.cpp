/*
 * Turns firmware bytes into S-record text and back. encode builds each line through record, while
 * decode walks the text with readRecord, which appends the data of the records to one buffer and
 * notes where each piece lies. Only then are the pieces sorted by address and joined, so records
 * may come in any order as long as they cover one unbroken range. A malformed record or a gap
 * makes the whole decode return nothing.
 */
#include "platform/ostrel/SRecordText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace OstrelSim::SRecordText {
namespace {

constexpr std::size_t kBytesPerRecord = 32;

bool isLineEnd(uint8_t c)
{
    return c == '\r' || c == '\n';
}

// Address width in bytes of each record type, 0 for an unknown type.
std::size_t addressBytes(char type)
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

bool isData(char type)
{
    return type == '1' || type == '2' || type == '3';
}

// Both characters must be hex digits, in either case; from_chars stops early on "4G", and the end
// check refuses it.
bool hexByte(std::span<const uint8_t> text, std::size_t at, uint8_t &value)
{
    if (at + 2 > text.size())
        return false;
    const char *first = reinterpret_cast<const char *>(text.data() + at);
    auto [end, error] = std::from_chars(first, first + 2, value, 16);
    return error == std::errc() && end == first + 2;
}

std::string record(char type, uint32_t address, std::size_t addressWidth, std::span<const uint8_t> data)
{
    std::vector<uint8_t> body;
    // The count covers address, data and the checksum byte: 3 + 32 + 1 = 36, written 24, for a
    // full S2 record.
    body.push_back(static_cast<uint8_t>(addressWidth + data.size() + 1));
    for (std::size_t i = addressWidth; i-- > 0;)
        body.push_back(static_cast<uint8_t>(address >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t byte : body)
        sum = static_cast<uint8_t>(sum + byte);
    // The checksum is the complement of the sum's low byte: the end record sums to 04, so its line
    // is S804000000FB.
    body.push_back(static_cast<uint8_t>(~sum));
    std::string text = {'S', type};
    char digits[3];
    for (uint8_t byte : body) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text + "\n";
}

// A record's data as a place in the bytes that decoding collects.
struct Record {
    char type = 0;
    uint32_t address = 0;
    std::size_t start = 0;
    std::size_t length = 0;
};

// One record at `at`, its data appended to `bytes`; moves `at` past it. False when it is
// malformed. Decoding a whole image runs inside a simulated command, so it allocates nothing per
// record.
bool readRecord(std::span<const uint8_t> text, std::size_t &at, Record &out, std::vector<uint8_t> &bytes)
{
    if (at + 4 > text.size() || text[at] != 'S')
        return false;
    out.type = static_cast<char>(text[at + 1]);
    std::size_t width = addressBytes(out.type);
    uint8_t count = 0;
    // The count must leave room for the address and the checksum, or the length computed below
    // would wrap around.
    if (width == 0 || !hexByte(text, at + 2, count) || count < width + 1)
        return false;
    out.address = 0;
    out.start = bytes.size();
    out.length = count - width - 1;
    uint8_t sum = count;
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        if (!hexByte(text, at + 4 + 2 * i, byte)) {
            // Takes back the data already appended, so a failed record leaves the buffer as it
            // was.
            bytes.resize(out.start);
            return false;
        }
        if (i + 1 == count) {
            if (static_cast<uint8_t>(~sum) != byte) {
                bytes.resize(out.start);
                return false;
            }
            break;
        }
        sum = static_cast<uint8_t>(sum + byte);
        if (i < width)
            out.address = (out.address << 8) | byte;
        else
            bytes.push_back(byte);
    }
    // Four characters of type and count, then two per counted byte: a count of 36 moves on by 76.
    at += 4 + 2 * static_cast<std::size_t>(count);
    return true;
}

} // namespace

std::string encode(std::span<const uint8_t> bytes, const std::string &header)
{
    std::string text = record('0', 0, 2, {reinterpret_cast<const uint8_t *>(header.data()), header.size()});
    for (std::size_t at = 0; at < bytes.size(); at += kBytesPerRecord) {
        text +=
            record('2', static_cast<uint32_t>(at), 3, bytes.subspan(at, std::min(kBytesPerRecord, bytes.size() - at)));
    }
    return text + record('8', 0, 3, {});
}

std::optional<std::vector<uint8_t>> decode(std::span<const uint8_t> text)
{
    std::vector<uint8_t> data;
    // Two characters carry at most one byte, so the buffer does not have to grow while records are
    // read.
    data.reserve(text.size() / 2);
    std::vector<Record> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        if (isLineEnd(text[at])) {
            ++at;
            continue;
        }
        Record piece;
        if (!readRecord(text, at, piece, data))
            return std::nullopt;
        // Header, count and end records are checked like the others but add no bytes. An empty
        // data record is dropped too: sorted behind a filled one at the same address, it would
        // break the chain below.
        if (!isData(piece.type) || piece.length == 0) {
            data.resize(piece.start);
            continue;
        }
        pieces.push_back(piece);
    }
    if (pieces.empty())
        return std::nullopt;
    // In address order; two pieces at one address are refused.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Record &a, const Record &b) { return a.address < b.address; });
    std::vector<uint8_t> bytes;
    bytes.reserve(data.size());
    // 64 bits wide, so after a record that ends at 0xFFFFFFFF the next address is 0x100000000
    // instead of wrapping to 0.
    uint64_t next = pieces.front().address;
    for (const Record &piece : pieces) {
        if (piece.address != next)
            return std::nullopt;
        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(piece.start),
                     data.begin() + static_cast<std::ptrdiff_t>(piece.start + piece.length));
        next = piece.address + static_cast<uint64_t>(piece.length);
    }
    return bytes;
}

bool beginsWithHeader(std::span<const uint8_t> text)
{
    std::size_t at = 0;
    while (at < text.size() && isLineEnd(text[at]))
        ++at;
    return at + 1 < text.size() && text[at] == 'S' && text[at + 1] == '0';
}

} // namespace OstrelSim::SRecordText
