/*
 * Takes the switches of a received cache configuration record over into the controller's model.
 * The flags are always applied; the drives' own switches follow only when the record holds a
 * usable map. The record is read at fixed offsets without a length test, so the caller must first
 * check that it holds the whole structure, as setCacheConfigStatus does.
 */
#include "platform/ostrel/CacheSwitches.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "platform/ostrel/Device.h"
#include "platform/ostrel/LogicalDriveModel.h"
#include "platform/ostrel/PayloadFields.h"

#include <cstddef>
#include <optional>

namespace OstrelSim {
namespace {

constexpr uint8_t kNoBatteryWriteCache = 0x02; // of bCacheConfigurationFlags
constexpr uint8_t kWaitForCacheRoom = 0x04;

// The cache-disabled map the record carries, or none where it would pass the record's end.
std::optional<std::span<const uint8_t>> disabledMap(const ControllerModel &model, std::span<const uint8_t> record)
{
    // Four bytes give one bit to each of 32 drives.
    if (!model.large())
        return record.subspan(offsetof(_CACHE_CONFIG_STATUS, dwCacheDisabledMap), 4);
    const std::size_t at = offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedCacheDisabledMap);
    const std::size_t offset = record[at] | record[at + 1] << 8;
    const std::size_t bytes = PayloadFields::extendedMapBytes(model.maxLogicalDrives);
    // An offset of zero counts as no map; a map may end exactly where the record ends.
    if (offset == 0 || offset + bytes > record.size())
        return std::nullopt;
    return record.subspan(offset, bytes);
}

} // namespace

void applyCacheSwitches(ControllerModel &model, std::span<const uint8_t> record)
{
    const uint8_t flags = record[offsetof(_CACHE_CONFIG_STATUS, bCacheConfigurationFlags)];
    model.cacheMemory.noBatteryWriteCache = (flags & kNoBatteryWriteCache) != 0;
    model.cacheMemory.waitForCacheRoom = (flags & kWaitForCacheRoom) != 0;
    model.cacheDisabled = record[offsetof(_CACHE_CONFIG_STATUS, bDisableFlag)] != 0;
    const std::optional<std::span<const uint8_t>> map = disabledMap(model, record);
    if (!map)
        return;
    for (Device *drive : model.logicalDrives) {
        const uint16_t number = drive->logicalDrive->number;
        // A drive beyond the map keeps its state. Drive 10 is bit 2 of byte 1, counted from the
        // lowest bit.
        if (number / 8u < map->size())
            drive->logicalDrive->state.cacheDisabled = ((*map)[number / 8] >> (number % 8) & 1) != 0;
    }
}

} // namespace OstrelSim
