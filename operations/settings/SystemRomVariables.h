#pragma once

#include <cstdint>

// The system ROM's named variables, read and written through the health driver, and the firmware
// memory the ROM keeps its device table in. No function raises or logs: every failure is a false.
// A driver once found stays found; one that was not found is probed again at the next call, so a
// failed open is not taken for an absent driver for good. Every request opens the device, sends
// one control request and closes it.
namespace Collection {

bool IsHealthDriverPresent();

// How a read of a variable ended: the ROM delivered it, the ROM answered that it holds no such
// variable, or the read failed (no driver, a failed call) and says nothing of the ROM.
enum class RomVariableRead { Delivered, Missing, Failed };
// ReadEnvironmentVariable, telling a variable the ROM does not hold from a read that failed.
RomVariableRead ReadRomVariable(const char *name, unsigned char *buffer, uint32_t &length);
// On success the length becomes the bytes delivered: the smaller of the variable's and the
// caller's length, never above 1,024. The buffer is zeroed over the length before the request
// when the driver is present; a failure leaves the length as it was.
bool ReadEnvironmentVariable(const char *name, unsigned char *buffer, uint32_t &length);
// Writes up to 1,024 bytes of the data; true only when the driver took them.
bool WriteEnvironmentVariable(const char *name, const unsigned char *data, uint32_t length);
// Copies firmware memory of the range, which must lie wholly within 0xE0000 to 0xFFFFF.
bool ReadSystemFirmware(uint64_t address, unsigned char *buffer, uint32_t length);

} // namespace Collection
