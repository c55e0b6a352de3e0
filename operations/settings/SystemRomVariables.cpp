/*
 * Reads and writes named ROM variables by exchanging fixed-size records with the health driver,
 * and copies low firmware memory out of a system firmware table. A variable request first passes
 * IsHealthDriverPresent, which starts the driver if it has not been found yet, and then opens a
 * device handle of its own. Numbers inside the records are little-endian and go through load32 and
 * store32. The two probe results are shared by all threads, each under its own mutex.
 */
#include "operations/settings/SystemRomVariables.h"
#include "operations/settings/BootTablesReset.h"

#include "platform/firmware/FirmwareTable.h"
#include "platform/health/HealthDriver.h"
#include "platform/health/HealthRecords.h"
#include "platform/kernel/DeviceNames.h"
#include "platform/kernel/SystemProfile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace Collection {

namespace {

using FirmwareTableFunction = uint32_t (*)(uint32_t provider, uint32_t tableId, void *buffer, uint32_t size);

// Both bounds are inclusive, so the window spans 0x20000 bytes, or 128 KiB.
constexpr uint64_t firmwareLow = 0xE0000;
constexpr uint64_t firmwareHigh = 0xFFFFF;

// Assembling single bytes works at any alignment and on any host byte order: 01 02 00 00 gives
// 0x201.
uint32_t load32(const unsigned char *at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// The lowest byte goes first, so 1,024 is stored as 00 04 00 00.
void store32(unsigned char *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Closes the device on every way out of a request.
class OpenDevice {
public:
    OpenDevice() : handle_(kernel::openDevice(health::devicePath)) {}
    ~OpenDevice()
    {
        if (isOpen())
            kernel::closeDevice(handle_);
    }
    // A copy would own the same handle, and it would be closed twice.
    OpenDevice(const OpenDevice &) = delete;
    OpenDevice &operator=(const OpenDevice &) = delete;

    bool isOpen() const { return handle_ != kernel::invalidDeviceHandle; }
    // True when the call succeeded, whatever the reply's status.
    bool call(uint32_t code, const void *input, std::size_t inputSize, unsigned char *reply, uint32_t &returned) const
    {
        // The reply must have room for replyRecordSize bytes, because that size is passed on
        // whatever buffer the caller gave.
        return kernel::deviceIoControl(handle_, code, input, inputSize, reply, health::replyRecordSize, returned);
    }
    // True when the call succeeded and the reply's status is 0.
    bool request(uint32_t code, const void *input, std::size_t inputSize, unsigned char *reply) const
    {
        uint32_t returned = 0;
        // The call's own success is tested first: callers zero the reply beforehand, and an
        // untouched one would read as status 0.
        return call(code, input, inputSize, reply, returned) && load32(reply + health::replyStatusOffset) == 0;
    }

private:
    kernel::DeviceHandle handle_;
};

// Both probed until found; discovery threads may ask for them at the same time.
FirmwareTableFunction foundFirmwareTableFunction = nullptr;
std::mutex firmwareTableProbe;
bool healthDriverFound = false;
std::mutex healthDriverProbe;

// Found once in the system module's exports, as the ROM read looks it up at run time.
FirmwareTableFunction firmwareTableFunction()
{
    const std::lock_guard<std::mutex> lock(firmwareTableProbe);
    // Only a hit is kept; after a miss the pointer stays null and the next call looks again.
    if (foundFirmwareTableFunction == nullptr && kernel::systemModuleLoads(u"kernel32.dll") &&
        kernel::systemModuleExports(u"kernel32.dll", "GetSystemFirmwareTable"))
        foundFirmwareTableFunction = &firmware::getSystemFirmwareTable;
    return foundFirmwareTableFunction;
}

} // namespace

void ForgetSystemProbesForTests()
{
    {
        // The inner scope releases this mutex before the other is taken, so the two are never held
        // together.
        const std::lock_guard<std::mutex> lock(firmwareTableProbe);
        foundFirmwareTableFunction = nullptr;
    }
    const std::lock_guard<std::mutex> lock(healthDriverProbe);
    healthDriverFound = false;
}

bool IsHealthDriverPresent()
{
    const std::lock_guard<std::mutex> lock(healthDriverProbe);
    if (!healthDriverFound) {
        health::startDriver();
        // Whether the device opens decides the answer; the temporary closes it again at the end of
        // the statement. The lock is still held, so concurrent callers do not start the driver
        // side by side.
        healthDriverFound = OpenDevice().isOpen();
    }
    return healthDriverFound;
}

RomVariableRead ReadRomVariable(const char *name, unsigned char *buffer, uint32_t &length)
{
    if (!IsHealthDriverPresent() || name == nullptr || buffer == nullptr)
        return RomVariableRead::Failed;
    std::vector<unsigned char> reply(health::replyRecordSize, 0);
    // A failure after this point leaves zeros in the buffer, and so does the part beyond a
    // variable shorter than the length.
    std::memset(buffer, 0, length);
    const OpenDevice device;
    uint32_t returned = 0;
    // The added one sends the name's terminating zero along.
    if (!device.isOpen() || !device.call(health::readVariableCode, name, std::strlen(name) + 1, reply.data(), returned))
        return RomVariableRead::Failed;
    // The driver answered here, so a status other than 0 counts as a missing variable and not as a
    // failed read.
    if (load32(reply.data() + health::replyStatusOffset) != 0)
        return RomVariableRead::Missing;
    // The caller's length protects its buffer and the maximum protects the reply record. With a
    // length of 64 and a reported 10, ten bytes are copied and the length becomes 10.
    const uint32_t delivered = std::min<uint32_t>(
        {length, load32(reply.data() + health::replyLengthOffset), static_cast<uint32_t>(health::maximumDataLength)});
    std::copy_n(reply.data() + health::replyDataOffset, delivered, buffer);
    length = delivered;
    return RomVariableRead::Delivered;
}

bool ReadEnvironmentVariable(const char *name, unsigned char *buffer, uint32_t &length)
{
    return ReadRomVariable(name, buffer, length) == RomVariableRead::Delivered;
}

bool WriteEnvironmentVariable(const char *name, const unsigned char *data, uint32_t length)
{
    // Null data is accepted only with a length of zero, which sends a record without data.
    if (!IsHealthDriverPresent() || name == nullptr || (data == nullptr && length > 0))
        return false;
    std::vector<unsigned char> record(health::writeRecordSize, 0);
    const uint32_t taken = std::min<uint32_t>(length, health::maximumDataLength);
    store32(record.data() + health::writeLengthOffset, taken);
    // The copy stops one byte short of the field, so the zeroed record supplies the terminator; a
    // longer name is cut.
    std::copy_n(name, std::min(std::strlen(name), health::writeNameLength - 1),
                record.data() + health::writeNameOffset);
    std::copy_n(data, taken, record.data() + health::writeDataOffset);
    std::vector<unsigned char> reply(health::replyRecordSize, 0);
    const OpenDevice device;
    return device.isOpen() && device.request(health::writeVariableCode, record.data(), record.size(), reply.data());
}

bool ReadSystemFirmware(uint64_t address, unsigned char *buffer, uint32_t length)
{
    // The sum names the last byte wanted: 0xFFFF0 with length 16 ends at 0xFFFFF and passes, while
    // length 17 is refused.
    if (buffer == nullptr || address < firmwareLow || address + length - 1 > firmwareHigh)
        return false;
    const FirmwareTableFunction function = firmwareTableFunction();
    if (function == nullptr)
        return false;
    std::vector<unsigned char> table(firmware::lowMemorySize, 0);
    // The table is fetched whole for every read, and any other returned size counts as a failure.
    if (function(firmware::firmProvider, firmware::lowMemoryTable, table.data(), firmware::lowMemorySize) !=
        firmware::lowMemorySize)
        return false;
    // The table's first byte stands for 0xE0000, so address 0xF0000 lies at offset 0x10000.
    std::copy_n(table.data() + (address - firmwareLow), length, buffer);
    return true;
}

} // namespace Collection
