/*
 * Turns controller replies into attributes of one device. Each public function makes an
 * AttributeWriter for the device, and three of them first remove attributes that they may not
 * write again, so that those keep no value from an earlier read. The number of configured logical
 * drives, taken from the identify reply, decides whether many values come from the reply or from a
 * fixed default. Reply pointers are dereferenced without a null test, so callers must pass replies
 * that arrived.
 */
#include "operations/discovery/ControllerParameterAttributes.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/WeekdayScheduleNames.h"

#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/payloads/SurfaceAnalysisSettings.h"
#include "schema/ArrayController.h"

#include "foundation/HexText.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"

#include <cstddef>

namespace Operations {

namespace {

// Published in place of the reply's delay while no logical drive is configured.
constexpr unsigned short defaultMNPDelay = 60;

const char cacheRatioPrefix[] = "ATTR_VALUE_CACHE_RATIO_";

// Builds the attribute value from its two percentages: 25 and 75 give
// "ATTR_VALUE_CACHE_RATIO_25_75".
Common::string cacheRatio(unsigned int read, unsigned int write)
{
    return Common::string(cacheRatioPrefix) + Common::toString(read) + "_" + Common::toString(write);
}

// Reads a private attribute of the device, which must therefore be published before the MNP delay
// and the parameters are.
bool vodSupported(const Core::Device &device)
{
    return device.HasPrivateAttributeValue(ATTR_NAME_VOD_SUPPORTED, ATTR_VALUE_VOD_SUPPORTED_TRUE);
}

// Bits count from 0 at the low end, so bit 3 tests the mask 0x08. The bit must be below 32, as a
// longer shift is undefined.
bool isSet(unsigned int bits, unsigned int bit)
{
    return ((bits >> bit) & 1U) != 0;
}

// Sizes of the cache reply, each shifted by the reply's shift factor in 32 bits.
struct CacheSizes {
    unsigned int read;
    unsigned int write;
    unsigned int total;
    unsigned int nonBacked;
};

CacheSizes cacheSizesOf(const _CACHE_CONFIG_STATUS &cache)
{
    // The remainder keeps the shift below 32, where it is defined: a factor of 33 shifts by 1.
    // With a factor of 2, a size of 512 becomes 2048. Bits pushed past the 32nd are lost.
    const unsigned int shift = cache.bMemorySizeShiftFactor % 32;
    return {static_cast<unsigned int>(cache.wReadCacheSize) << shift,
            static_cast<unsigned int>(cache.wWriteCacheSize) << shift,
            static_cast<unsigned int>(cache.wTotalMemorySize) << shift,
            static_cast<unsigned int>(cache.wNonBatteryBackedMemorySize) << shift};
}

Common::string defaultCacheRatio(const _CACHE_CONFIG_STATUS &cache, const CacheSizes &sizes)
{
    // With none of the memory battery-backed, the default gives everything to reading, whatever
    // default percentages the reply holds. This also covers a reply whose sizes are all 0.
    if (sizes.total == sizes.nonBacked)
        return cacheRatio(100, 0);
    // One percentage other than 0 is enough for the reply's defaults to count; 50/50 is used only
    // when both are 0.
    if (cache.bDefaultPercentReadCache != 0 || cache.bDefaultPercentWriteCache != 0)
        return cacheRatio(cache.bDefaultPercentReadCache, cache.bDefaultPercentWriteCache);
    return cacheRatio(50, 50);
}

// The total must not be 0; computedCacheRatio tests that first. Multiplying in 64 bits keeps 100
// times a large size from overflowing. The division cuts off the fraction before the rounding to a
// multiple of 5, so 200 of 600 enters it as 33.
unsigned char localPercent(unsigned int part, unsigned int total)
{
    const unsigned long long percent = 100ULL * part / total;
    return Common::roundToMultipleOf5(static_cast<unsigned char>(percent));
}

// The split computed from the sizes when the reply's own percentages do not add up to 100. A
// total of 0 has no split: it reads as all read cache rather than dividing by zero.
Common::string computedCacheRatio(const Core::Device &device, const CacheSizes &sizes)
{
    if ((sizes.read == 0 && sizes.write == 0) || sizes.total == 0)
        return cacheRatio(100, 0);
    // A local controller has each side measured against the total memory and rounded by itself,
    // while any other device has only the read side measured.
    if (device.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL))
        return cacheRatio(localPercent(sizes.read, sizes.total), localPercent(sizes.write, sizes.total));
    // The read share is cut down to a whole ten and the write share is the rest, so the two add up
    // to 100 whenever read does not exceed the total. For 300 of 800, 3.75 becomes 3, which gives
    // 30 and 70.
    const unsigned int read = static_cast<unsigned int>(sizes.read * 10.0 / sizes.total) * 10;
    return cacheRatio(read, 100 - read);
}

// Only the listed codes match, with no rounding to a neighbour: 16 finds its row, while 17 gives
// an empty text.
const char *queueDepthValue(unsigned short code)
{
    struct Row {
        unsigned short code;
        const char *value;
    };
    static const Row rows[] = {
        {2, ATTR_VALUE_QUEUE_DEPTH_2},   {4, ATTR_VALUE_QUEUE_DEPTH_4},   {8, ATTR_VALUE_QUEUE_DEPTH_8},
        {16, ATTR_VALUE_QUEUE_DEPTH_16}, {32, ATTR_VALUE_QUEUE_DEPTH_32}, {65535, ATTR_VALUE_QUEUE_DEPTH_AUTOMATIC},
    };
    for (const Row &row : rows) {
        if (row.code == code)
            return row.value;
    }
    return "";
}

// Without a logical drive the reply is ignored and fixed values are written: sorting enabled,
// queue depth automatic, the other two settings disabled.
void publishVodParameters(AttributeWriter &writer, unsigned short count, const _CONTROLLER_PARAMETERS &parameters)
{
    const bool drives = count != 0;
    const unsigned int flags = parameters.bControllerConfigurationFlags;
    // The state byte works the other way round from the flags below: a value other than 0 means
    // that sorting is disabled.
    writer.text(ATTR_NAME_ELEVATOR_SORT, drives && parameters.bElevatorState != 0 ? ATTR_VALUE_ELEVATOR_SORT_DISABLED
                                                                                  : ATTR_VALUE_ELEVATOR_SORT_ENABLED);
    writer.text(ATTR_NAME_QUEUE_DEPTH,
                drives ? queueDepthValue(parameters.wQueueDepth) : ATTR_VALUE_QUEUE_DEPTH_AUTOMATIC);
    writer.text(ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION,
                drives && isSet(flags, 3) ? ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED
                                          : ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_DISABLED);
    writer.text(ATTR_NAME_INCONSISTENCY_REPAIR_POLICY, drives && isSet(flags, 2)
                                                           ? ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_ENABLED
                                                           : ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_DISABLED);
}

void publishDriveWriteCache(AttributeWriter &writer, const Core::Device &device, unsigned short count,
                            const _IDENTIFY_CONTROLLER &identify, const _CONTROLLER_PARAMETERS &parameters,
                            const Common::string &storageSystemProductId)
{
    // A remote device gets no drive write cache attribute from here, whatever its flags or product
    // id.
    if (device.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
        return;
    // Both halves are needed: bit 5 set in one flag field and bit 14 clear in the other.
    const bool sasWithoutBit14 =
        isSet(identify.bMoreControllerFlags, 5) && !isSet(identify.dwYetMoreControllerFlags, 14);
    // The product id is a second way in: this one storage system gets the attribute even when the
    // flag test fails.
    if (!sasWithoutBit14 && storageSystemProductId != "U320/SATA TRAY 4")
        return;
    // The setting reads as disabled while no logical drive is configured, even if its bit is set.
    writer.text(ATTR_NAME_DRIVE_WRITE_CACHE, count != 0 && isSet(parameters.bDriveConfigurationFlags, 0)
                                                 ? ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED
                                                 : ATTR_VALUE_DRIVE_WRITE_CACHE_DISABLED);
}

// The firmware-support flags and the settings that only count where the firmware supports them.
enum class FlagSource { EvenMoreControllerFlags, ControllerConfigurationFlags, DriveConfigurationFlags };

// One flag attribute and the place of its bit. The source names the reply field, the bit is
// counted from 0, and isPublic chooses between a public and a private attribute.
struct SupportFlagRow {
    FlagAttribute flag;
    FlagSource source;
    unsigned int bit;
    bool isPublic;
    // An index into supportFlagRows. It must point to an earlier row, because publishSupportFlags
    // reads that row's result while still walking the table.
    int requiresRow; // the row that must be set for this one to be written; -1 for none
};

// The order matters, since requiresRow counts positions: row 1 depends on row 0, row 4 on row 2
// and row 10 on row 8. Inserting or moving a row means adjusting these numbers.
const SupportFlagRow supportFlagRows[] = {
    {{ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL,
      ATTR_VALUE_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_TRUE,
      ATTR_VALUE_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_FALSE},
     FlagSource::EvenMoreControllerFlags,
     4,
     false,
     -1},
    {{ATTR_NAME_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION,
      ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_TRUE,
      ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_FALSE},
     FlagSource::ControllerConfigurationFlags,
     4,
     true,
     0},
    {{ATTR_NAME_FIRMWARE_SUPPORTS_RAID1_WRITE_BUFFERING, ATTR_VALUE_FIRMWARE_SUPPORTS_RAID1_WRITE_BUFFERING_TRUE,
      ATTR_VALUE_FIRMWARE_SUPPORTS_RAID1_WRITE_BUFFERING_FALSE},
     FlagSource::EvenMoreControllerFlags,
     5,
     false,
     -1},
    {{ATTR_NAME_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING,
      ATTR_VALUE_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING_TRUE,
      ATTR_VALUE_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING_FALSE},
     FlagSource::EvenMoreControllerFlags,
     6,
     false,
     -1},
    {{ATTR_NAME_RAID1_WRITE_BUFFERING, ATTR_VALUE_RAID1_WRITE_BUFFERING_TRUE, ATTR_VALUE_RAID1_WRITE_BUFFERING_FALSE},
     FlagSource::ControllerConfigurationFlags,
     6,
     true,
     2},
    {{ATTR_NAME_GASGAUGE_SUPPORTED, ATTR_VALUE_GASGAUGE_SUPPORTED_TRUE, ATTR_VALUE_GASGAUGE_SUPPORTED_FALSE},
     FlagSource::EvenMoreControllerFlags,
     12,
     false,
     -1},
    {{ATTR_NAME_HAS_SPLITCACHE, ATTR_VALUE_HAS_SPLITCACHE_TRUE, ATTR_VALUE_HAS_SPLITCACHE_FALSE},
     FlagSource::EvenMoreControllerFlags,
     13,
     false,
     -1},
    {{ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT, ATTR_VALUE_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT_TRUE,
      ATTR_VALUE_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT_FALSE},
     FlagSource::EvenMoreControllerFlags,
     14,
     false,
     -1},
    {{ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED, ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE,
      ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_FALSE},
     FlagSource::EvenMoreControllerFlags,
     15,
     false,
     -1},
    {{ATTR_NAME_FAIL_DRIVES_WITH_SMART_ERRORS, ATTR_VALUE_FAIL_DRIVES_WITH_SMART_ERRORS_ENABLED,
      ATTR_VALUE_FAIL_DRIVES_WITH_SMART_ERRORS_DISABLED},
     FlagSource::DriveConfigurationFlags,
     6,
     false,
     -1},
    {{ATTR_NAME_PREDICTIVE_SPARE_REBUILD, ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED,
      ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_DISABLED},
     FlagSource::DriveConfigurationFlags,
     7,
     false,
     8},
};

unsigned int flagBits(FlagSource source, const _IDENTIFY_CONTROLLER &identify, const _CONTROLLER_PARAMETERS &parameters)
{
    switch (source) {
    case FlagSource::EvenMoreControllerFlags:
        return identify.dwEvenMoreControllerFlags;
    case FlagSource::ControllerConfigurationFlags:
        return parameters.bControllerConfigurationFlags;
    case FlagSource::DriveConfigurationFlags:
        return parameters.bDriveConfigurationFlags;
    }
    // Reached only for a value outside the enumeration; all its flags then read as clear.
    return 0;
}

// Walks the table once, remembering each bit so that later rows can depend on it. A row whose
// required row is clear is skipped, not written as false, so its attribute has to be removed
// beforehand if an old value must not stay.
void publishSupportFlags(AttributeWriter &writer, const _IDENTIFY_CONTROLLER &identify,
                         const _CONTROLLER_PARAMETERS &parameters)
{
    constexpr std::size_t rowCount = std::size(supportFlagRows);
    bool set[rowCount] = {};
    for (std::size_t i = 0; i < rowCount; ++i) {
        const SupportFlagRow &row = supportFlagRows[i];
        // Stored before the dependency test, so the array holds the raw bit even for a row that is
        // then skipped.
        set[i] = isSet(flagBits(row.source, identify, parameters), row.bit);
        if (row.requiresRow >= 0 && !set[row.requiresRow])
            continue;
        if (row.isPublic)
            writer.flag(row.flag, set[i]);
        else
            writer.privateFlag(row.flag, set[i]);
    }
}

// The controller's surface-analysis record, when the reply places one wholly inside itself. The
// offset comes from the controller, so a record that would reach past the reply counts as none.
const _SURFACE_ANALYSIS_SETTINGS *surfaceAnalysisRecord(const Common::copy_ptr<_SURFACE_STATUS> &surface)
{
    // The length up to the end of the seven daily durations, the last bytes that publishSchedule
    // reads.
    constexpr uint64_t recordLength = offsetof(_SURFACE_ANALYSIS_SETTINGS, bExpectedIdleTimeDuration) + 7;
    const uint64_t offset = surface->dwOffsetToControllerSurfaceAnalysis;
    // An offset of 0 means that there is no record. The sum is formed in 64 bits so that a large
    // offset cannot wrap round and pass; a record ending exactly at the end of the reply is
    // accepted.
    if (offset == 0 || offset + recordLength > surface.length())
        return nullptr;
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(surface.get());
    return reinterpret_cast<const _SURFACE_ANALYSIS_SETTINGS *>(bytes + offset);
}

// True only with a record at hand, which is what lets publishSurfaceAnalysis dereference it. The
// enabling flag is looked up on the first array controller at or below the device, so a storage
// system is judged by a controller beneath it.
bool scheduledMode(Core::Device &device, const _SURFACE_ANALYSIS_SETTINGS *record)
{
    if (record == nullptr)
        return false;
    const Core::Device *controller = firstArrayControllerAtOrBelow(device);
    return controller != nullptr &&
           controller->HasPrivateAttributeValue(ATTR_NAME_ZQV_ENABLED, ATTR_VALUE_ZQV_ENABLED_TRUE);
}

void publishSchedule(AttributeWriter &writer, unsigned short count, const _SURFACE_ANALYSIS_SETTINGS &record)
{
    writer.text(ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, Schema::ArrayController::DecodeSurfaceAnalysisPriority(
                                                         count, record.dwOptions, record.wSurfaceAnalysisPriority));
    // A priority of 0 publishes no weekly schedule; the start and duration attributes stay absent
    // because publishSurfaceAnalysis removed them.
    if (record.wSurfaceAnalysisPriority == 0)
        return;
    for (int day = 0; day < 7; ++day) {
        writer.number(scheduleStartNames[day], record.bExpectedIdleTimeStart[day]);
        writer.number(scheduleDurationNames[day], record.bExpectedIdleTimeDuration[day]);
    }
}

} // namespace

// Publishes the default split first, then the current one. The current split takes the reply's
// percentages when they add up to 100, such as 25 and 75; otherwise it is worked out from the
// cache sizes.
void publishCacheRatio(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                       const Common::copy_ptr<_CACHE_CONFIG_STATUS> &cache)
{
    AttributeWriter writer(device);
    const CacheSizes sizes = cacheSizesOf(*cache);
    const Common::string defaultRatio = defaultCacheRatio(*cache, sizes);
    writer.privateValue(ATTR_NAME_DEFAULT_CACHE_RATIO, Common::Any(defaultRatio));

    // Stays the result when no logical drive is configured, so both attributes then show the same
    // split.
    Common::string ratio = defaultRatio;
    if (ConfiguredLogicalDriveCount(identify) != 0) {
        if (cache->bPercentReadCache + cache->bPercentWriteCache == 100)
            ratio = cacheRatio(cache->bPercentReadCache, cache->bPercentWriteCache);
        else
            ratio = computedCacheRatio(device, sizes);
    }
    writer.text(ATTR_NAME_CACHE_RATIO, ratio);
}

void publishMNPDelayAndVOD(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                           const Common::copy_ptr<_MNP_STATUS> &mnp)
{
    AttributeWriter writer(device);
    // Removed before the support test, so a device that no longer supports the setting does not
    // keep an old delay.
    writer.remove(ATTR_NAME_MNP_DELAY);
    if (!vodSupported(device))
        return;
    const bool drives = ConfiguredLogicalDriveCount(identify) != 0;
    writer.number(ATTR_NAME_MNP_DELAY, drives ? mnp->wMNPDelay : defaultMNPDelay);
}

void publishControllerParameters(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                                 const Common::copy_ptr<_CONTROLLER_PARAMETERS> &parameters,
                                 const Common::string &storageSystemProductId)
{
    AttributeWriter writer(device);
    const unsigned short count = ConfiguredLogicalDriveCount(identify);
    writer.number(ATTR_NAME_POST_PROMPT_TIMEOUT, parameters->bPOSTPromptTimeout);
    writer.text(ATTR_NAME_EXPAND_PRIORITY,
                Schema::ArrayController::DecodeExpandPriority(count, parameters->bExpandPriority));
    writer.text(ATTR_NAME_REBUILD_PRIORITY,
                Schema::ArrayController::DecodeRebuildPriority(count, parameters->bRebuildPriority));
    if (vodSupported(device))
        publishVodParameters(writer, count, *parameters);
    publishDriveWriteCache(writer, device, count, *identify, *parameters, storageSystemProductId);
    // These two depend on a support flag and publishSupportFlags skips them when it is clear.
    // Removing them first keeps a value from an earlier read from staying.
    writer.remove(ATTR_NAME_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION);
    writer.remove(ATTR_NAME_RAID1_WRITE_BUFFERING);
    publishSupportFlags(writer, *identify, *parameters);
    // The boot volumes are written only when this bit of the identify reply is set.
    if (isSet(identify->dwYetMoreControllerFlags, 28)) {
        writer.text(ATTR_NAME_BOOT_VOLUME_PRIMARY, Common::toHexString(parameters->sPrimaryBootLUN, 16, ""));
        writer.text(ATTR_NAME_BOOT_VOLUME_SECONDARY, Common::toHexString(parameters->sSecondaryBootLUN, 16, ""));
    }
}

// Clears the earlier settings, then publishes the schedule if there is one, and last the delays
// unless the schedule says that analysis is disabled. The order matters because the last step
// reads back what the schedule step wrote.
void publishSurfaceAnalysis(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                            const Common::copy_ptr<_SURFACE_STATUS> &surface)
{
    AttributeWriter writer(device);
    writer.remove(ATTR_NAME_SURFACE_ANALYSIS_PRIORITY);
    writer.remove(ATTR_NAME_SURFACE_ANALYSIS_DELAY);
    for (int day = 0; day < 7; ++day) {
        writer.remove(scheduleStartNames[day]);
        writer.remove(scheduleDurationNames[day]);
    }
    // With this bit set nothing more is published, and the attributes removed above stay absent.
    if (isSet(identify->dwYetMoreControllerFlags, 11))
        return;
    const _SURFACE_ANALYSIS_SETTINGS *record = surfaceAnalysisRecord(surface);
    if (scheduledMode(device, record))
        publishSchedule(writer, ConfiguredLogicalDriveCount(identify), *record);
    // The priority was removed at the start, so this value can only come from publishSchedule in
    // this same call. Without a schedule the test fails and the delays are published.
    if (device.HasAttributeValue(ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_DISABLED))
        return;
    const unsigned short delay = surface->wSurfaceDelay;
    writer.number(ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED, delay);
    // Whole-number division: an extended delay of 155 is published here as 15. Delays of 1 to 9
    // all give 0, so the aggressive mode is decided from the undivided value, where only 1 counts.
    writer.number(ATTR_NAME_SURFACE_ANALYSIS_DELAY, delay / 10);
    writer.text(ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE, delay == 1
                                                                ? ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_TRUE
                                                                : ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_FALSE);
}

} // namespace Operations
