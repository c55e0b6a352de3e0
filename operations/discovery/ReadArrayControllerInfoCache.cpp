/*
 * Turns the cache status and identify replies into the controller's cache, battery and
 * transformation memory attributes. The status step clears old values, publishes the cache
 * condition, and goes on to batteries and sizes when a cache board is present. The size step reads
 * the board flag and battery status back from the controller, so it depends on their having been
 * written first. Extra commands sent on the way are run directly: when one fails, a fallback value
 * is used and the operation's result is not touched.
 */
#include "operations/discovery/ReadArrayControllerInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/discovery/BatteryStatus.h"
#include "operations/discovery/CacheDisableStates.h"
#include "operations/discovery/ControllerParameterAttributes.h"
#include "operations/common/ControllerVocabulary.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "schema/ArrayController.h"

#include "foundation/BitArray.h"
#include "foundation/NumberText.h"

#include <cstdint>

namespace Operations {

namespace {

// Bits count from 0 at the low end, so isSet(0x04, 2) is true; the bit number must stay below 32.
bool isSet(unsigned int bits, unsigned int bit)
{
    return ((bits >> bit) & 1U) != 0;
}

// Removed on every cache read before the board is examined, so that values from an earlier read,
// such as a failed battery list, do not outlive the board or the condition they described.
const char *const cacheStatusNames[] = {
    ATTR_NAME_CACHE_SIZE_READ,
    ATTR_NAME_CACHE_SIZE_WRITE,
    ATTR_NAME_CACHE_SIZE_TOTAL,
    ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC,
    ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC,
    ATTR_NAME_CACHE_RATIO,
    ATTR_NAME_BATTERY_PACK_COUNT,
    ATTR_NAME_BATTERY_STATUS,
    ATTR_NAME_BATTERY_FAILED_LIST,
};

// Controllers without batteries whose transformation memory is reported by the expansion-ability
// command even when the identify flags do not say so.
const char *const expansionReportingControllers[] = {
    ATTR_VALUE_CONTROLLER_NAME_ZANDLE,  ATTR_VALUE_CONTROLLER_NAME_TOBRENN,   ATTR_VALUE_CONTROLLER_NAME_WENDRIX,
    ATTR_VALUE_CONTROLLER_NAME_JEXEN,   ATTR_VALUE_CONTROLLER_NAME_QUEN_DARO, ATTR_VALUE_CONTROLLER_NAME_OSSA_TREL,
    ATTR_VALUE_CONTROLLER_NAME_STROVAN, ATTR_VALUE_CONTROLLER_NAME_DRAVITH,   ATTR_VALUE_CONTROLLER_NAME_OSKVAR,
};

// Firmware below which a controller needs an update before it can run surface analysis.
struct SurfaceAnalysisFirmwareRow {
    const char *controllerName;
    // The bound is exclusive: against 2.76, version 2.74 needs the update and a version equal to
    // the bound does not.
    float versionBelow;
};

const SurfaceAnalysisFirmwareRow surfaceAnalysisFirmwareRows[] = {
    {ATTR_VALUE_CONTROLLER_NAME_ZANDLE, 2.76f},  {ATTR_VALUE_CONTROLLER_NAME_TOBRENN, 2.76f},
    {ATTR_VALUE_CONTROLLER_NAME_WENDRIX, 2.76f}, {ATTR_VALUE_CONTROLLER_NAME_FENZOR, 3.62f},
    {ATTR_VALUE_CONTROLLER_NAME_JEXEN, 2.84f},   {ATTR_VALUE_CONTROLLER_NAME_STROVAN, 2.84f},
    {ATTR_VALUE_CONTROLLER_NAME_OSKVAR, 2.84f},  {ATTR_VALUE_CONTROLLER_NAME_DRAVITH, 2.84f},
    {ATTR_VALUE_CONTROLLER_NAME_YONDRA, 1.74f},  {ATTR_VALUE_CONTROLLER_NAME_KELDO, 1.74f},
    {ATTR_VALUE_CONTROLLER_NAME_VORLU, 5.18f},   {ATTR_VALUE_CONTROLLER_NAME_QUORREL, 5.18f},
    {ATTR_VALUE_CONTROLLER_NAME_KOLVISH, 5.18f}, {ATTR_VALUE_CONTROLLER_NAME_YARVO_T, 5.18f},
    {ATTR_VALUE_CONTROLLER_NAME_ULTHANE, 2.02f},
};

// A controller without a row in the table never asks for an update, whatever its version.
bool requiresSurfaceAnalysisUpdate(const Common::string &name, float version)
{
    for (const SurfaceAnalysisFirmwareRow &row : surfaceAnalysisFirmwareRows) {
        if (name == row.controllerName)
            return version < row.versionBelow;
    }
    return false;
}

// The range is half open: last points one past the final name, and an empty range gives false.
bool isOneOf(const Common::string &name, const char *const *first, const char *const *last)
{
    for (; first != last; ++first) {
        if (name == *first)
            return true;
    }
    return false;
}

// The cache status and the state that explains it, by the cache flags and disable code.
struct CacheCondition {
    const char *status = ATTR_VALUE_CACHE_STATUS_OK;
    const char *state = "";
};

// The later tests overwrite the state set by earlier ones, so their order is a ranking: the
// disable code gives way to valid data found, that to possible data loss, and that to the general
// error. The status is settled by bits 0 to 2 alone.
CacheCondition cacheCondition(Schema::ArrayController &controller, const _CACHE_CONFIG_STATUS &cache)
{
    CacheCondition condition;
    const unsigned int flags = cache.dwCacheFlags;
    if (!isSet(flags, 0)) {
        condition.status = ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED;
        // Bit 2 outranks bit 1: with both set the cache reads as permanently disabled. With
        // neither set it is merely not configured, and the disable code is not consulted.
        if (isSet(flags, 1) || isSet(flags, 2)) {
            condition.status = isSet(flags, 2) ? ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED
                                               : ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED;
            const CacheDisableState disabled = cacheDisableState(cache.wCacheDisableCode);
            // Some disable codes fail the whole controller, so working out the condition can also
            // change the controller's state.
            if (disabled.controllerFails)
                controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM);
            condition.state = disabled.cacheState;
        }
    }
    if (isSet(flags, 3))
        condition.state = ATTR_VALUE_CACHE_STATE_VALID_DATA_FOUND_IN_CACHE;
    if (isSet(flags, 4))
        condition.state = ATTR_VALUE_CACHE_STATE_ERROR_POSSIBLE_DATA_LOSS_FROM_LOW_BATT;
    // The mask leaves out bits 0 to 4, handled above, and bit 16, which publishCacheStatus reads
    // as the VINDLE flag. Flags 0x00010001 therefore give no error, while 0x21 does through bit 5.
    if ((flags & 0xFFFEFFE0U) != 0)
        condition.state = ATTR_VALUE_CACHE_STATE_ERROR_DETECTED_RUN_YAT;
    return condition;
}

void publishFailedBatteries(AttributeWriter &writer, const _CACHE_CONFIG_STATUS &cache)
{
    // Returning here leaves the list absent, since publishCacheStatus has already removed the old
    // one.
    if (cache.wBatteryCount == 0 || cache.wFailedBatteries == 0)
        return;
    const Common::BitArray<16> failed(cache.wFailedBatteries);
    Common::list<Core::AttributeValue> indexes;
    for (unsigned int index = 0; index < failed.size(); ++index) {
        if (failed.test(index))
            indexes.push_back(Core::AttributeValue(static_cast<unsigned char>(index)));
    }
    writer.list(ATTR_NAME_BATTERY_FAILED_LIST, indexes);
}

// Transformation memory from the expansion-ability command; 0 when it fails.
uint32_t expansionMemory(Schema::ArrayController &controller)
{
    SenseControllerCommand<SenseExpansionAbilityTrait> expansion(0, 0);
    return expansion.execute(controller) ? static_cast<uint32_t>(expansion.payload()->dwExpansionMemorySize) : 0;
}

// A controller that is not remote is answered without sending a command, and one whose redundancy
// command fails counts as not redundant.
bool inRedundantMode(Schema::ArrayController &controller)
{
    if (!controller.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
        return false;
    SenseControllerCommand<SenseRedundantParameterTrait> redundancy(0, 0);
    if (!redundancy.execute(controller))
        return false;
    const unsigned int mode = redundancy.payload()->bCurrentControllerMode;
    // Either bit 3 or bit 4 is enough: mode 0x08 answers true, mode 0x01 false.
    return mode != 0 && (mode & 0x18) != 0;
}

// Whether the partner of a redundant pair reports a cache board whose batteries are not OK.
bool partnerBatteriesBad(Schema::ArrayController &controller)
{
    // The first argument is 1 here, where the controller's own cache status is asked for with 0. A
    // partner that does not answer or has no cache board counts as not bad, so it does not cost
    // this controller its memory.
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> partner(1, 0);
    if (!partner.execute(controller) || partner.payload()->bBoardPresent == 0)
        return false;
    return getBatteryStatus(partner.payload()) != ATTR_VALUE_BATTERY_STATUS_OK;
}

// Without batteries the memory comes from the expansion-ability command or is 0. With batteries it
// is 0 unless they are OK here and not bad on a redundant partner; then the command's figure is
// used if the identify flag announces it, else the battery-backed size.
uint64_t transformationMemory(Schema::ArrayController &controller, const _CACHE_CONFIG_STATUS &cache,
                              const _IDENTIFY_CONTROLLER &identify, uint32_t backed)
{
    const bool expansionReported = isSet(identify.dwYetMoreControllerFlags, 22);
    if (cache.wBatteryCount == 0) {
        const Common::string name = controller.GetAttribute(ATTR_NAME_CONTROLLER_NAME);
        const bool listed =
            isOneOf(name, std::begin(expansionReportingControllers), std::end(expansionReportingControllers));
        // The condition groups as (expansionReported || listed), so either one is enough to send
        // the command.
        return expansionReported || listed ? expansionMemory(controller) : 0;
    }
    // Reads the status that publishCacheStatus wrote just before; called earlier, this would see
    // no battery status and return 0.
    if (!controller.HasAttributeValue(ATTR_NAME_BATTERY_STATUS, ATTR_VALUE_BATTERY_STATUS_OK))
        return 0;
    if (inRedundantMode(controller) && partnerBatteriesBad(controller))
        return 0;
    if (expansionReported)
        return expansionMemory(controller);
    return backed;
}

} // namespace

void ReadArrayControllerInfo::publishCacheStatus(Schema::ArrayController &controller, const CacheReply &cache,
                                                 const IdentifyReply &identify)
{
    AttributeWriter writer(controller);
    writer.remove(ATTR_NAME_CACHE_STATUS);
    writer.remove(ATTR_NAME_CACHE_STATE);
    writer.remove(ATTR_NAME_WAIT_FOR_CACHE_ROOM);
    // Evaluated once up front, as it may fail the controller; the texts are written further down.
    const CacheCondition condition = cacheCondition(controller, *cache);

    const bool canWait = isSet(cache->bCacheSupportFlags, 2);
    writer.privateFlag({ATTR_NAME_FIRMWARE_CAN_WAIT_FOR_CACHE_ROOM, ATTR_VALUE_FIRMWARE_CAN_WAIT_FOR_CACHE_ROOM_TRUE,
                        ATTR_VALUE_FIRMWARE_CAN_WAIT_FOR_CACHE_ROOM_FALSE},
                       canWait);
    // Published just for firmware that supports waiting; otherwise the attribute stays removed.
    if (canWait)
        writer.flag(
            {ATTR_NAME_WAIT_FOR_CACHE_ROOM, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_FALSE},
            isSet(cache->bCacheConfigurationFlags, 2));
    const bool vindle = isSet(identify->dwYetMoreControllerFlags, 31);
    writer.privateFlag(
        {ATTR_NAME_VINDLE_SUPPORTED, ATTR_VALUE_VINDLE_SUPPORTED_TRUE, ATTR_VALUE_VINDLE_SUPPORTED_FALSE}, vindle);
    if (vindle)
        writer.flag({ATTR_NAME_VINDLE_INSTALLED, ATTR_VALUE_VINDLE_INSTALLED_TRUE, ATTR_VALUE_VINDLE_INSTALLED_FALSE},
                    isSet(cache->dwCacheFlags, 16));
    // Both bits must be set: 0x06 or 0x07 publishes the revision, 0x04 alone does not.
    if ((identify->pbFeaturesSupported[3] & 0x06) == 0x06)
        writer.number(ATTR_NAME_CACHE_AUTO_REVISION, cache->bCacheAutoRev);
    writer.text(ATTR_NAME_CACHE_STATUS, condition.status);
    writer.text(ATTR_NAME_CACHE_STATE, condition.state);

    for (const char *name : cacheStatusNames)
        writer.remove(name);
    const FlagAttribute boardPresent{ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE,
                                     ATTR_VALUE_CACHE_BOARD_PRESENT_FALSE};
    if (cache->bBoardPresent == 0) {
        writer.flag(boardPresent, false);
        // Takes back the status written above, which would describe a board that is not there. The
        // cache state stays published.
        writer.remove(ATTR_NAME_CACHE_STATUS);
        return;
    }
    // The board flag and battery status must be written before publishCacheSizes, which reads both
    // back from the controller.
    writer.flag(boardPresent, true);
    writer.number(ATTR_NAME_BATTERY_PACK_COUNT, cache->wBatteryCount);
    writer.text(ATTR_NAME_BATTERY_STATUS, getBatteryStatus(cache));
    publishFailedBatteries(writer, *cache);
    publishCacheSizes(controller, cache, identify);
    writer.flag({ATTR_NAME_NO_BATTERY_WRITE_CACHE, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED,
                 ATTR_VALUE_NO_BATTERY_WRITE_CACHE_DISABLED},
                isSet(cache->bCacheConfigurationFlags, 1));
}

void ReadArrayControllerInfo::publishCacheSizes(Schema::ArrayController &controller, const CacheReply &cache,
                                                const IdentifyReply &identify)
{
    AttributeWriter writer(controller);
    // Keeps the shift below the 32-bit width, beyond which shifting is undefined in C++; a factor
    // of 33 shifts by 1.
    const unsigned int shift = cache->bMemorySizeShiftFactor % 32;
    const auto size = [shift](unsigned short field) { return static_cast<uint32_t>(field) << shift; };
    // Doubles in 64 bits, so 0x80000000 becomes 0x100000000 and not 0. A field of 256 with shift 2
    // is 1024 and is published as 2048.
    const auto twice = [](uint32_t value) { return 2 * static_cast<uint64_t>(value); };

    writer.number(ATTR_NAME_CACHE_PARITY_READ_ERRORS, cache->wParityReadErrors);
    writer.number(ATTR_NAME_CACHE_PARITY_WRITE_ERRORS, cache->wParityWriteErrors);
    const bool separateSizesOnly = isSet(identify->dwEvenMoreControllerFlags, 13);
    if (!separateSizesOnly)
        writer.number(ATTR_NAME_CACHE_SIZE_TOTAL, twice(size(cache->wTotalMemorySize)));
    // Read and write sizes appear when the total is withheld or the two percentages leave a gap:
    // 40 + 40 publishes them, 25 + 75 does not.
    if (separateSizesOnly || cache->bPercentReadCache + cache->bPercentWriteCache < 99) {
        writer.number(ATTR_NAME_CACHE_SIZE_READ, twice(size(cache->wReadCacheSize)));
        writer.number(ATTR_NAME_CACHE_SIZE_WRITE, twice(size(cache->wWriteCacheSize)));
    }

    // More memory without battery than memory in all reads as no backed memory, not as a
    // wrapped-around difference.
    const uint32_t total = size(cache->wTotalMemorySize);
    const uint32_t nonBacked = size(cache->wNonBatteryBackedMemorySize);
    const uint32_t backed = total > nonBacked ? total - nonBacked : 0;
    writer.number(ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC, twice(nonBacked));
    writer.number(ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC, twice(backed));

    const uint64_t memory = transformationMemory(controller, *cache, *identify, backed);
    // Lifting the cap takes both the identify flag and a present board, as recorded by
    // publishCacheStatus; the firmware test below can withdraw it again for one controller.
    bool capLifted = isSet(identify->bControllerFlags, 2) &&
                     controller.HasAttributeValue(ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE);
    const float version = Common::toFloat(controller.GetAttribute(ATTR_NAME_FIRMWARE_VERSION));
    const Common::string name = controller.GetAttribute(ATTR_NAME_CONTROLLER_NAME);
    if (name == ATTR_VALUE_CONTROLLER_NAME_ULTHANE && version < 1.22f)
        capLifted = false;
    writer.privateFlag({ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE,
                        ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_TRUE,
                        ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_FALSE},
                       requiresSurfaceAnalysisUpdate(name, version));
    uint64_t doubled = 2 * memory;
    // Memory of 40000 doubles to 80000 and is published as 65535 unless the cap is lifted.
    if (doubled > 65535 && !capLifted)
        doubled = 65535;
    writer.number(ATTR_NAME_TRANSFORMATION_CACHE_SIZE, doubled);
    // Rests on the size of the battery-backed memory, not on battery health: failed batteries set
    // the transformation size to 0 but leave this flag alone.
    writer.flag({ATTR_NAME_CACHE_HAS_BBWC, ATTR_VALUE_CACHE_HAS_BBWC_TRUE, ATTR_VALUE_CACHE_HAS_BBWC_FALSE},
                backed != 0);

    // For the controllers excluded here the ratio stays absent, because publishCacheStatus removed
    // the old one.
    if (controller.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL) &&
        name != ATTR_VALUE_CONTROLLER_NAME_CORVEL_LSI && name != ATTR_VALUE_CONTROLLER_NAME_CORVEL_AHCI)
        publishCacheRatio(controller, identify, cache);
}

} // namespace Operations
