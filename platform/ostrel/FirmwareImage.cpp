/*
 * Builds images that end in the simulator's trailer and takes such images apart again. Both
 * directions use the same offsets, so a change to the layout has to reach build, check and
 * endsWithTrailer together. check reports the first mismatch it meets, in the order magic, length,
 * checksum, revision. endsWithTrailer looks at magic and length only, for bytes that may have
 * something else in front of the image.
 */
#include "platform/ostrel/FirmwareImage.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

namespace OstrelSim::FirmwareImage {
namespace {

constexpr std::string_view kMagic = "SIMFWREV";
constexpr std::size_t kRevisionOffset = 8;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kChecksumOffset = 20;

void storeLittleEndian(uint8_t *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t loadLittleEndian(const uint8_t *at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

uint32_t sumOf(std::span<const uint8_t> bytes)
{
    // The uint32_t start value makes the sum wrap modulo 2^32, the same way when building and when
    // checking.
    return std::accumulate(bytes.begin(), bytes.end(), uint32_t{0});
}

bool hasMagic(std::span<const uint8_t> trailer)
{
    return std::equal(kMagic.begin(), kMagic.end(), trailer.begin());
}

} // namespace

std::vector<uint8_t> build(const std::string &revision, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> image(payload.begin(), payload.end());
    // The added bytes are zero, which is what pads a revision shorter than 8 characters.
    image.resize(payload.size() + kTrailerSize);
    uint8_t *trailer = image.data() + payload.size();
    std::memcpy(trailer, kMagic.data(), kMagic.size());
    std::memcpy(trailer + kRevisionOffset, revision.data(), std::min(revision.size(), kMaxRevision));
    storeLittleEndian(trailer + kLengthOffset, static_cast<uint32_t>(image.size()));
    storeLittleEndian(trailer + kChecksumOffset, sumOf(payload));
    return image;
}

Verdict check(std::span<const uint8_t> image)
{
    if (image.size() < kTrailerSize)
        return {kNoTrailer, {}};
    std::span<const uint8_t> trailer = image.last(kTrailerSize);
    if (!hasMagic(trailer))
        return {kNoTrailer, {}};
    if (loadLittleEndian(trailer.data() + kLengthOffset) != image.size())
        return {kWrongLength, {}};
    if (loadLittleEndian(trailer.data() + kChecksumOffset) != sumOf(image.first(image.size() - kTrailerSize))) {
        return {kWrongChecksum, {}};
    }
    const char *text = reinterpret_cast<const char *>(trailer.data() + kRevisionOffset);
    // A revision of 8 characters has no NUL behind it, only the length field, so the scan must be
    // bounded.
    std::string revision(text, strnlen(text, kMaxRevision));
    if (revision.empty())
        return {kNoRevision, {}};
    return {kAccepted, revision};
}

bool endsWithTrailer(std::span<const uint8_t> bytes, std::size_t &length)
{
    if (bytes.size() < kTrailerSize || !hasMagic(bytes.last(kTrailerSize)))
        return false;
    // length is overwritten once the magic matches, even if the answer is then false.
    length = loadLittleEndian(bytes.data() + bytes.size() - kTrailerSize + kLengthOffset);
    return length >= kTrailerSize && length <= bytes.size();
}

} // namespace OstrelSim::FirmwareImage
