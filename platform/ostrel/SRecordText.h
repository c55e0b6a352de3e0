#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OstrelSim {

// Motorola S-record text as the SEP products that take it receive their firmware.
namespace SRecordText {

// An S0 header with the given text, S2 data records of 32 bytes from address 0, an S8 end record;
// each record on its own line (LF).
std::string encode(std::span<const uint8_t> bytes, const std::string &header);
// The bytes that the data records (S1, S2, S3) carry, from the lowest address on; nothing when a
// record is malformed or its checksum is wrong, when there is no data record, or when the records
// overlap or leave a gap. Line ends (CR, LF) between records are skipped.
std::optional<std::vector<uint8_t>> decode(std::span<const uint8_t> text);
// Whether the text, after leading line ends, begins with an S0 header record: the start of a file.
bool beginsWithHeader(std::span<const uint8_t> text);

} // namespace SRecordText
} // namespace OstrelSim
