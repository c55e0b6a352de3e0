/*
 * Handles the two BMIC requests that change a controller's cache and fills the memory fields of
 * the sense reply. Both handlers check what they received before they touch the model, so a
 * refused request leaves it as it was. putCacheMemory reads the same model: it shows the sizes of
 * an accepted set or, while the memory is not split, a division by the model's read percentage.
 */
#include "platform/ostrel/CacheCommands.h"

#include "commands/payloads/FlushDisableCache.h"
#include "platform/ostrel/CacheSwitches.h"

#include <cstddef>

namespace OstrelSim {
namespace {

constexpr uint8_t kSetCacheConfigStatus = 0xC0;
constexpr uint8_t kFlushDisableCache = 0xC2;
constexpr uint8_t kNoBatteryWriteCache = 0x02; // of bCacheConfigurationFlags
constexpr uint8_t kWaitForCacheRoom = 0x04;

// Reads a little-endian word, so the bytes 34 12 give 0x1234. The caller must have checked that
// both bytes lie within the data.
uint16_t wordAt(std::span<const uint8_t> data, std::size_t offset)
{
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

void flushDisableCache(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    if (data.size() < sizeof(_FLUSH_DISABLE_CACHE)) {
        exchange.refuseField();
        return;
    }
    // Only the value 1 disables; another value leaves the model alone. Turning the cache on again
    // takes a 0xC0 set whose disable flag is zero.
    if (wordAt(data, 0) == 1)
        exchange.device().controller->cacheDisabled = true;
}

void setCacheConfigStatus(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    ControllerModel &model = *exchange.device().controller;
    if (data.size() < sizeof(_CACHE_CONFIG_STATUS)) {
        exchange.refuseField();
        return;
    }
    const uint16_t read = wordAt(data, offsetof(_CACHE_CONFIG_STATUS, wReadCacheSize));
    const uint16_t write = wordAt(data, offsetof(_CACHE_CONFIG_STATUS, wWriteCacheSize));
    // The words are added as int, so the sum does not wrap: 0xFFFF and 1 are compared as 65536,
    // not as 0.
    if (read + write > model.cacheMemoryMB) {
        exchange.refuseField();
        return;
    }
    // From here on the stored sizes count instead of readCachePercent, even if both are zero.
    model.cacheMemory.split = true;
    model.cacheMemory.readSize = read;
    model.cacheMemory.writeSize = write;
    applyCacheSwitches(model, data);
}

} // namespace

void addCacheCommands(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kFlushDisableCache, flushDisableCache);
        table.add(kind, RequestFamily::Bmic, kSetCacheConfigStatus, setCacheConfigStatus);
    }
}

void putCacheMemory(_CACHE_CONFIG_STATUS &reply, const ControllerModel &model)
{
    const CacheMemory &memory = model.cacheMemory;
    const unsigned total = model.cacheMemoryMB;
    reply.wTotalMemorySize = model.cacheMemoryMB;
    reply.bMemorySizeShiftFactor = memory.sizeShift;
    reply.wNonBatteryBackedMemorySize = memory.nonBatteryBacked;
    reply.bCacheConfigurationFlags = static_cast<uint8_t>((memory.noBatteryWriteCache ? kNoBatteryWriteCache : 0) |
                                                          (memory.waitForCacheRoom ? kWaitForCacheRoom : 0));
    // Without a split the read share is rounded down and writing gets the rest, so that both add
    // up to the total: 25 percent of 510 gives 127 and 383.
    const unsigned read = memory.split ? memory.readSize : total * model.readCachePercent / 100;
    reply.wReadCacheSize = static_cast<uint16_t>(read);
    reply.wWriteCacheSize = static_cast<uint16_t>(memory.split ? memory.writeSize : total - read);
    // With no memory there is nothing to divide by, and the reply's percentages stay as the caller
    // left them.
    if (total == 0)
        return;
    // Half the total is added to round to the nearest percent: 300 of 512 gives (30000 + 256) /
    // 512 = 59.
    const unsigned percent = memory.split ? (100 * read + total / 2) / total : model.readCachePercent;
    reply.bPercentReadCache = static_cast<uint8_t>(percent);
    reply.bPercentWriteCache = static_cast<uint8_t>(100 - percent);
}

} // namespace OstrelSim
