/*
 * Answers firmware-table requests from one in-memory image that tests set or clear. The image sits
 * in a single shared object, and its mutex is held for each whole read or change, so a caller
 * never sees a half-replaced table.
 */
#include "platform/firmware/FirmwareTable.h"

#include "platform/firmware/FirmwareControl.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace firmware {

namespace {

struct Tables {
    std::mutex mutex;
    std::optional<std::vector<std::uint8_t>> lowMemory;
};

Tables &tables()
{
    static Tables instance;
    return instance;
}

} // namespace

std::uint32_t getSystemFirmwareTable(std::uint32_t provider, std::uint32_t tableId, void *buffer,
                                     std::uint32_t bufferSize)
{
    std::lock_guard lock(tables().mutex);
    if (provider != firmProvider || tableId != lowMemoryTable || !tables().lowMemory)
        return 0;
    const std::vector<std::uint8_t> &image = *tables().lowMemory;
    const auto size = static_cast<std::uint32_t>(image.size());
    // A null buffer is a pure size query: call once for the size, then again with enough room.
    if (buffer != nullptr && bufferSize >= size)
        std::copy(image.begin(), image.end(), static_cast<std::uint8_t *>(buffer));
    return size;
}

namespace control {

void setLowMemoryImage(const std::vector<std::uint8_t> &image)
{
    std::lock_guard lock(tables().mutex);
    // Bytes beyond 128 KiB are cut off, so the reported size never exceeds lowMemorySize.
    tables().lowMemory =
        std::vector<std::uint8_t>(image.begin(), image.begin() + std::min<std::size_t>(image.size(), lowMemorySize));
}

void reset()
{
    std::lock_guard lock(tables().mutex);
    tables().lowMemory.reset();
}

} // namespace control

} // namespace firmware
