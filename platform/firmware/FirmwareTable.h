#pragma once

#include <cstdint>

// Stands in for the system's firmware-table call, which callers find at run time in
// "kernel32.dll" (the module table of platform/kernel/SystemProfile.h): the 'FIRM' provider's
// table 0xE0000 is the 128 KiB of firmware memory from physical 0xE0000. No machine's firmware is
// there unless a test sets an image (FirmwareControl.h); the call then answers 0, as the system
// does for a table it does not have.
namespace firmware {

inline constexpr std::uint32_t firmProvider = 0x4649524D; // 'FIRM'
inline constexpr std::uint32_t lowMemoryTable = 0xE0000;
inline constexpr std::uint32_t lowMemorySize = 131072;

// The table's size in bytes, 0 when there is no such table. The table is copied only when the
// buffer holds all of it; a smaller buffer gets nothing and the answer says what it needs.
std::uint32_t getSystemFirmwareTable(std::uint32_t provider, std::uint32_t tableId, void *buffer,
                                     std::uint32_t bufferSize);

} // namespace firmware
