#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace OstrelSim {

// The simulator's convention for SEP firmware images: the image (for S-record products, the bytes
// its data records carry) ends with a 24-byte trailer that names the revision the image installs:
//   "SIMFWREV", the revision text NUL-padded to 8 bytes, the image's whole length and the sum of
//   every byte before the trailer, both 32-bit little-endian.
// A simulated SEP refuses any image that does not end so, as a real one refuses a bad image; the
// reason goes into the INFORMATION field of its sense data.
namespace FirmwareImage {

inline constexpr std::size_t kTrailerSize = 24;
inline constexpr std::size_t kMaxRevision = 8;

enum Refusal : uint32_t {
    kAccepted = 0,
    kNothingDownloaded = 1,
    kNoTrailer = 2,
    kWrongLength = 3,
    kWrongChecksum = 4,
    kNoRevision = 5,
    kBadRecords = 6,
};

struct Verdict {
    Refusal refusal = kAccepted;
    std::string revision;
};

// The payload followed by its trailer; the revision is cut to kMaxRevision characters.
std::vector<uint8_t> build(const std::string &revision, std::span<const uint8_t> payload);
Verdict check(std::span<const uint8_t> image);
// Whether the bytes end with a trailer whose length fits them; then the image is their last
// `length` bytes.
bool endsWithTrailer(std::span<const uint8_t> bytes, std::size_t &length);

} // namespace FirmwareImage
} // namespace OstrelSim
