#include "platform/ostrel/SRecordText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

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
    body.push_back(static_cast<uint8_t>(addressWidth + data.size() + 1));
    for (std::size_t i = addressWidth; i-- > 0;)
        body.push_back(static_cast<uint8_t>(address >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t byte : body)
        sum = static_cast<uint8_t>(sum + byte);
    body.push_back(static_cast<uint8_t>(~sum));
    std::string text = {'S', type};
    char digits[3];
    for (uint8_t byte : body) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text + "\n";
}

struct Record {
    char type = 0;
    uint32_t address = 0;
    std::vector<uint8_t> data;
};

// One record at `at`; moves `at` past it. False when it is malformed.
bool readRecord(std::span<const uint8_t> text, std::size_t &at, Record &out)
{
    if (at + 4 > text.size() || text[at] != 'S')
        return false;
    out.type = static_cast<char>(text[at + 1]);
    std::size_t width = addressBytes(out.type);
    uint8_t count = 0;
    if (width == 0 || !hexByte(text, at + 2, count) || count < width + 1)
        return false;
    std::vector<uint8_t> body{count};
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        if (!hexByte(text, at + 4 + 2 * i, byte))
            return false;
        body.push_back(byte);
    }
    uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < body.size(); ++i)
        sum = static_cast<uint8_t>(sum + body[i]);
    if (static_cast<uint8_t>(~sum) != body.back())
        return false;
    out.address = 0;
    for (std::size_t i = 0; i < width; ++i)
        out.address = (out.address << 8) | body[1 + i];
    out.data.assign(body.begin() + 1 + static_cast<std::ptrdiff_t>(width), body.end() - 1);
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
    std::map<uint32_t, std::vector<uint8_t>> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        if (isLineEnd(text[at])) {
            ++at;
            continue;
        }
        Record piece;
        if (!readRecord(text, at, piece))
            return std::nullopt;
        if (!isData(piece.type) || piece.data.empty())
            continue;
        if (!pieces.emplace(piece.address, std::move(piece.data)).second)
            return std::nullopt;
    }
    if (pieces.empty())
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint64_t next = pieces.begin()->first;
    for (const auto &[address, data] : pieces) {
        if (address != next)
            return std::nullopt;
        bytes.insert(bytes.end(), data.begin(), data.end());
        next = address + static_cast<uint64_t>(data.size());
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
