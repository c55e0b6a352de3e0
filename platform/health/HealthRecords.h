#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The health driver's device name, its two I/O-control requests and their records: a read names a
// variable (text with its NUL) and gets a reply record; a write sends a write record and gets a
// reply record. 32-bit fields are little-endian. Shared by the driver and its callers.
namespace health {

inline constexpr std::u16string_view deviceName = u"Zovhlth";
inline constexpr std::u16string_view devicePath = u"\\\\.\\Zovhlth";

inline constexpr std::uint32_t readVariableCode = 0x72210;
inline constexpr std::uint32_t writeVariableCode = 0x72214;

inline constexpr std::size_t maximumDataLength = 1024;

// Write record: data length, NUL-terminated name, data.
inline constexpr std::size_t writeLengthOffset = 0;
inline constexpr std::size_t writeNameOffset = 4;
inline constexpr std::size_t writeNameLength = 256;
inline constexpr std::size_t writeDataOffset = 260;
inline constexpr std::size_t writeRecordSize = 1284;

// Reply record: status (0 success, anything else failure: no such variable on a read), the data
// length and the data of a read.
inline constexpr std::size_t replyStatusOffset = 0;
inline constexpr std::size_t replyLengthOffset = 4;
inline constexpr std::size_t replyDataOffset = 8;
inline constexpr std::size_t replyRecordSize = 1032;

} // namespace health
