/*
 * Turns the controller's identify reply into attributes on the ArrayController object. Most of the
 * work is table driven: a row names a bit and the attribute it feeds, and small helpers walk the
 * rows and hand the results to an AttributeWriter. The disabled-configuration status and the
 * general configuration are published by two separate member functions. Attributes already on the
 * controller, such as its location, name and firmware family, decide which parts of the reply are
 * used, so they must be in place before the general configuration is published.
 */
#include "operations/discovery/ReadArrayControllerInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"

#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"

#include <cstdint>
#include <iterator>

namespace Operations {

namespace {

// Bits count from 0 at the least significant end, so 0x20 has only bit 5 set. The shift is defined
// only for bit numbers below the width of unsigned int; the highest one used here is 28.
bool isSet(unsigned int bits, unsigned int bit)
{
    return ((bits >> bit) & 1U) != 0;
}

// The first of the rows whose bit is set gives the value; none keeps the value as it was.
struct BitValue {
    unsigned int bit;
    const char *value;
};

// N is deduced from the table, so a row can be added without touching a count. Passing the status
// found so far as the fallback lets calls be chained without losing an earlier answer.
template <std::size_t N>
const char *firstSetValue(unsigned int bits, const BitValue (&rows)[N], const char *otherwise)
{
    for (const BitValue &row : rows) {
        if (isSet(bits, row.bit))
            return row.value;
    }
    return otherwise;
}

// Bits of bSwappedCableFlags. Row order is priority: a value of 0x60 sets bits 5 and 6, and the
// row for bit 5 gives the status.
const BitValue driveLimitReasons[] = {
    {5, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_VOLUMES_REACHED},
    {6, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_PDRIVES_REACHED},
    {7, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_NOT_BACKWARDS_COMPATIBLE},
};

// Bits of wYetMoreSwappedCableFlags. Bit 7 of the same word is not a reason here;
// publishDisabledConfigStatus turns it into an attribute of its own.
const BitValue cachelessModeReasons[] = {
    {2, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_EXPANDER_FOUND_ON_QVN},
    {3, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_EXCEEDED_QVN_MAX_VOLUMES},
    {4, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_BAD_VOLUME_POS_ON_QVN},
    {5, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_QVN_RAID},
    {6, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_BAD_DRIVE_INDEX_ON_QVN},
};

// Why the controller has disabled its configuration; the last reason that applies stands.
const char *disabledConfigStatus(const _IDENTIFY_CONTROLLER &identify)
{
    // Each later test overwrites the one before, so the order of the statements ranks the reasons
    // from weakest to strongest. With bSwappedCableFlags at 0x24, bit 2 first gives the
    // unsupported-configuration status and bit 5 then replaces it with the maximum-volumes one.
    // Moving a test changes what is reported when several bits are set.
    const char *status = ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_OK;
    const unsigned int swapped = identify.bSwappedCableFlags;
    const unsigned int moreSwapped = identify.bMoreSwappedCableFlags;
    if (isSet(swapped, 2))
        status = ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_CONFIG;
    // The current status goes in as the fallback, so a reason found through bit 2 survives when
    // none of bits 5 to 7 is set.
    status = firstSetValue(swapped, driveLimitReasons, status);
    if (isSet(moreSwapped, 3) || isSet(moreSwapped, 4))
        status = ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_PARITY_RAID;
    if (isSet(moreSwapped, 6))
        status = ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_REDUNDANT_PATHS_NOT_SUPPORTED;
    // Tested last and therefore strongest: any of bits 2 to 6 in this word hides whatever the two
    // other fields reported.
    return firstSetValue(identify.wYetMoreSwappedCableFlags, cachelessModeReasons, status);
}

// A flag of one byte of the features-supported field.
struct FeatureFlagRow {
    // Index into pbFeaturesSupported. storeFeatureFlags uses it without a range check, so a new
    // row must stay inside that array.
    unsigned int byte;
    unsigned int bit;
    FlagAttribute flag;
};

// The Melquar and Corvel families report these; the first two steer the hot-plug flag.
const FeatureFlagRow familyFeatureFlags[] = {
    {2,
     0,
     {ATTR_NAME_FIRMWARE_SUPPORTS_MELQUAR_HOTPLUG, ATTR_VALUE_FIRMWARE_SUPPORTS_MELQUAR_HOTPLUG_TRUE,
      ATTR_VALUE_FIRMWARE_SUPPORTS_MELQUAR_HOTPLUG_FALSE}},
    {2,
     1,
     {ATTR_NAME_FIRMWARE_ENABLES_MELQUAR_HOTPLUG, ATTR_VALUE_FIRMWARE_ENABLES_MELQUAR_HOTPLUG_TRUE,
      ATTR_VALUE_FIRMWARE_ENABLES_MELQUAR_HOTPLUG_FALSE}},
    {2, 3, {ATTR_NAME_CORVEL_BASE_SUPPORT, ATTR_VALUE_CORVEL_BASE_SUPPORT_TRUE, ATTR_VALUE_CORVEL_BASE_SUPPORT_FALSE}},
    {2,
     4,
     {ATTR_NAME_CORVEL_ACCEL_PCI_INSTALLED, ATTR_VALUE_CORVEL_ACCEL_PCI_INSTALLED_TRUE,
      ATTR_VALUE_CORVEL_ACCEL_PCI_INSTALLED_FALSE}},
    {2,
     5,
     {ATTR_NAME_CORVEL_ACCEL_PCI_FUNCTIONAL, ATTR_VALUE_CORVEL_ACCEL_PCI_FUNCTIONAL_TRUE,
      ATTR_VALUE_CORVEL_ACCEL_PCI_FUNCTIONAL_FALSE}},
    {2,
     6,
     {ATTR_NAME_CORVEL_I2C_FUNCTIONAL, ATTR_VALUE_CORVEL_I2C_FUNCTIONAL_TRUE, ATTR_VALUE_CORVEL_I2C_FUNCTIONAL_FALSE}},
    {2,
     7,
     {ATTR_NAME_CORVEL_SAS_SUPPORTED, ATTR_VALUE_CORVEL_SAS_SUPPORTED_TRUE, ATTR_VALUE_CORVEL_SAS_SUPPORTED_FALSE}},
    {3, 0, {ATTR_NAME_CORVEL_SAS_ENABLED, ATTR_VALUE_CORVEL_SAS_ENABLED_TRUE, ATTR_VALUE_CORVEL_SAS_ENABLED_FALSE}},
    {3,
     1,
     {ATTR_NAME_CORVEL_CACHE_SUPPORTED, ATTR_VALUE_CORVEL_CACHE_SUPPORTED_TRUE,
      ATTR_VALUE_CORVEL_CACHE_SUPPORTED_FALSE}},
    {3,
     2,
     {ATTR_NAME_CORVEL_CACHE_INSTALLED, ATTR_VALUE_CORVEL_CACHE_INSTALLED_TRUE,
      ATTR_VALUE_CORVEL_CACHE_INSTALLED_FALSE}},
};

// Kept apart from the family table because these rows are written for controllers of any firmware
// family.
const FeatureFlagRow mirroringFeatureFlags[] = {
    {5,
     0,
     {ATTR_NAME_NWAY_MIRRORING_SUPPORTED, ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_TRUE,
      ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_FALSE}},
    {5,
     1,
     {ATTR_NAME_NWAY_MIRRORING_ENABLED, ATTR_VALUE_NWAY_MIRRORING_ENABLED_TRUE,
      ATTR_VALUE_NWAY_MIRRORING_ENABLED_FALSE}},
};

// Byte 1 has no row for bit 1. The matching ATTR_NAME_ZQV_ENABLED is written as a constant false
// by publishControllerConfiguration, which may also replace the two VOD values stored from here.
const FeatureFlagRow featureFlags[] = {
    {0,
     0,
     {ATTR_NAME_DRIVE_ERASE_SUPPORTED, ATTR_VALUE_DRIVE_ERASE_SUPPORTED_TRUE, ATTR_VALUE_DRIVE_ERASE_SUPPORTED_FALSE}},
    {0, 1, {ATTR_NAME_DRIVE_ERASE_ENABLED, ATTR_VALUE_DRIVE_ERASE_ENABLED_TRUE, ATTR_VALUE_DRIVE_ERASE_ENABLED_FALSE}},
    {0, 2, {ATTR_NAME_VOD_SUPPORTED, ATTR_VALUE_VOD_SUPPORTED_TRUE, ATTR_VALUE_VOD_SUPPORTED_FALSE}},
    {0, 3, {ATTR_NAME_VOD_ENABLED, ATTR_VALUE_VOD_ENABLED_TRUE, ATTR_VALUE_VOD_ENABLED_FALSE}},
    {0, 4, {ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE, ATTR_VALUE_UFQ_SUPPORTED_FALSE}},
    {0, 5, {ATTR_NAME_UFQ_ENABLED, ATTR_VALUE_UFQ_ENABLED_TRUE, ATTR_VALUE_UFQ_ENABLED_FALSE}},
    {0,
     6,
     {ATTR_NAME_SPLIT_MIRROR_SUPPORTED, ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE,
      ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_FALSE}},
    {0,
     7,
     {ATTR_NAME_SPLIT_MIRROR_ENABLED, ATTR_VALUE_SPLIT_MIRROR_ENABLED_TRUE, ATTR_VALUE_SPLIT_MIRROR_ENABLED_FALSE}},
    {1, 0, {ATTR_NAME_ZQV_SUPPORTED, ATTR_VALUE_ZQV_SUPPORTED_TRUE, ATTR_VALUE_ZQV_SUPPORTED_FALSE}},
    {1, 2, {ATTR_NAME_RAID_50_SUPPORTED, ATTR_VALUE_RAID_50_SUPPORTED_TRUE, ATTR_VALUE_RAID_50_SUPPORTED_FALSE}},
    {1, 3, {ATTR_NAME_RAID_50_ENABLED, ATTR_VALUE_RAID_50_ENABLED_TRUE, ATTR_VALUE_RAID_50_ENABLED_FALSE}},
    {1, 4, {ATTR_NAME_RAID_60_SUPPORTED, ATTR_VALUE_RAID_60_SUPPORTED_TRUE, ATTR_VALUE_RAID_60_SUPPORTED_FALSE}},
    {1, 5, {ATTR_NAME_RAID_60_ENABLED, ATTR_VALUE_RAID_60_ENABLED_TRUE, ATTR_VALUE_RAID_60_ENABLED_FALSE}},
    {1,
     6,
     {ATTR_NAME_DUAL_DOMAIN_SUPPORTED, ATTR_VALUE_DUAL_DOMAIN_SUPPORTED_TRUE, ATTR_VALUE_DUAL_DOMAIN_SUPPORTED_FALSE}},
    {1, 7, {ATTR_NAME_DUAL_DOMAIN_ENABLED, ATTR_VALUE_DUAL_DOMAIN_ENABLED_TRUE, ATTR_VALUE_DUAL_DOMAIN_ENABLED_FALSE}},
    {4, 0, {ATTR_NAME_ZQRV2_SUPPORTED, ATTR_VALUE_ZQRV2_SUPPORTED_TRUE, ATTR_VALUE_ZQRV2_SUPPORTED_FALSE}},
    {4, 1, {ATTR_NAME_ZQRV2_ENABLED, ATTR_VALUE_ZQRV2_ENABLED_TRUE, ATTR_VALUE_ZQRV2_ENABLED_FALSE}},
    {4, 2, {ATTR_NAME_MOVE_LUN_SUPPORTED, ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE, ATTR_VALUE_MOVE_LUN_SUPPORTED_FALSE}},
    {4, 3, {ATTR_NAME_MOVE_LUN_ENABLED, ATTR_VALUE_MOVE_LUN_ENABLED_TRUE, ATTR_VALUE_MOVE_LUN_ENABLED_FALSE}},
    {4,
     4,
     {ATTR_NAME_LUN_PROFILING_SUPPORTED, ATTR_VALUE_LUN_PROFILING_SUPPORTED_TRUE,
      ATTR_VALUE_LUN_PROFILING_SUPPORTED_FALSE}},
    {4,
     5,
     {ATTR_NAME_LUN_PROFILING_ENABLED, ATTR_VALUE_LUN_PROFILING_ENABLED_TRUE, ATTR_VALUE_LUN_PROFILING_ENABLED_FALSE}},
    {4,
     6,
     {ATTR_NAME_ONLINE_SPLIT_MIRROR_SUPPORTED, ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE,
      ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_FALSE}},
    {4,
     7,
     {ATTR_NAME_ONLINE_SPLIT_MIRROR_ENABLED, ATTR_VALUE_ONLINE_SPLIT_MIRROR_ENABLED_TRUE,
      ATTR_VALUE_ONLINE_SPLIT_MIRROR_ENABLED_FALSE}},
};

// Every row is handed to the writer whether its bit is set or clear, so a feature the reply does
// not report is still stored explicitly rather than left out.
template <std::size_t N>
void storeFeatureFlags(AttributeWriter &writer, const _IDENTIFY_CONTROLLER &identify, const FeatureFlagRow (&rows)[N])
{
    for (const FeatureFlagRow &row : rows)
        writer.privateFlag(row.flag, isSet(identify.pbFeaturesSupported[row.byte], row.bit));
}

// A flag of the controller-flag words, in the order they are written.
enum class FlagWord { YetMoreControllerFlags, ActiveRomStatus };

// One attribute together with the place its bit comes from and the way it is read. Both fields
// that can supply the bit are widened to unsigned int before the test, so a single isSet call
// serves them.
struct ControllerFlagRow {
    FlagAttribute flag;
    FlagWord word;
    unsigned int bit;
    // Marks a bit that reports the absence of a feature. The parity RAID row uses it: bit 0 set
    // means the controller does not support parity RAID, so the attribute becomes false.
    bool setMeansFalse;
    // Chooses between the writer's flag and privateFlag. Code that looks the attribute up has to
    // use the matching kind of lookup, so changing this value affects readers as well.
    bool isPublic;
};

// Two rows are inverted, parity RAID and recovery ROM, and the recovery ROM row is also the only
// one that reads the active ROM status. The bit numbers are not in ascending order because the
// rows follow the order of writing.
const ControllerFlagRow controllerFlags[] = {
    {{ATTR_NAME_MPG_SUPPORTED, ATTR_VALUE_MPG_SUPPORTED_TRUE, ATTR_VALUE_MPG_SUPPORTED_FALSE},
     FlagWord::YetMoreControllerFlags,
     4,
     false,
     false},
    {{ATTR_NAME_MINIMUM_MEMORY_RAID, ATTR_VALUE_MINIMUM_MEMORY_RAID_TRUE, ATTR_VALUE_MINIMUM_MEMORY_RAID_FALSE},
     FlagWord::YetMoreControllerFlags,
     5,
     false,
     false},
    {{ATTR_NAME_NCQ_SUPPORTED, ATTR_VALUE_NCQ_SUPPORTED_TRUE, ATTR_VALUE_NCQ_SUPPORTED_FALSE},
     FlagWord::YetMoreControllerFlags,
     9,
     false,
     true},
    {{ATTR_NAME_PARITY_RAID_SUPPORTED, ATTR_VALUE_PARITY_RAID_SUPPORTED_TRUE, ATTR_VALUE_PARITY_RAID_SUPPORTED_FALSE},
     FlagWord::YetMoreControllerFlags,
     0,
     true,
     true},
    {{ATTR_NAME_ALTERNATE_QEV_CACHE_ALGORITHM, ATTR_VALUE_ALTERNATE_QEV_CACHE_ALGORITHM_TRUE,
      ATTR_VALUE_ALTERNATE_QEV_CACHE_ALGORITHM_FALSE},
     FlagWord::YetMoreControllerFlags,
     10,
     false,
     false},
    {{ATTR_NAME_ALTERNATE_QEV_SURFACE_DELAY_ALGORITHM, ATTR_VALUE_ALTERNATE_QEV_SURFACE_DELAY_ALGORITHM_TRUE,
      ATTR_VALUE_ALTERNATE_QEV_SURFACE_DELAY_ALGORITHM_FALSE},
     FlagWord::YetMoreControllerFlags,
     11,
     false,
     false},
    {{ATTR_NAME_ALTERNATE_QEV_PREFERRED_PATH_ALGORITHM, ATTR_VALUE_ALTERNATE_QEV_PREFERRED_PATH_ALGORITHM_TRUE,
      ATTR_VALUE_ALTERNATE_QEV_PREFERRED_PATH_ALGORITHM_FALSE},
     FlagWord::YetMoreControllerFlags,
     12,
     false,
     false},
    {{ATTR_NAME_MULTI_PATH_SUPPORTED, ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE, ATTR_VALUE_MULTI_PATH_SUPPORTED_FALSE},
     FlagWord::YetMoreControllerFlags,
     17,
     false,
     false},
    {{ATTR_NAME_RECOVERY_ROM_SUPPORTED, ATTR_VALUE_RECOVERY_ROM_SUPPORTED_TRUE,
      ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE},
     FlagWord::ActiveRomStatus,
     4,
     true,
     false},
    {{ATTR_NAME_BOOT_VOLUME_SUPPORTED, ATTR_VALUE_BOOT_VOLUME_SUPPORTED_TRUE, ATTR_VALUE_BOOT_VOLUME_SUPPORTED_FALSE},
     FlagWord::YetMoreControllerFlags,
     28,
     false,
     false},
    {{ATTR_NAME_ZONING_ENABLED, ATTR_VALUE_ZONING_ENABLED_TRUE, ATTR_VALUE_ZONING_ENABLED_FALSE},
     FlagWord::YetMoreControllerFlags,
     19,
     false,
     true},
    {{ATTR_NAME_HBA_MODE_SUPPORTED, ATTR_VALUE_HBA_MODE_SUPPORTED_TRUE, ATTR_VALUE_HBA_MODE_SUPPORTED_FALSE},
     FlagWord::YetMoreControllerFlags,
     25,
     false,
     true},
};

void publishControllerFlags(AttributeWriter &writer, Schema::ArrayController &controller,
                            const _IDENTIFY_CONTROLLER &identify)
{
    const unsigned int yetMore = identify.dwYetMoreControllerFlags;
    // Controllers without SAS features count as supporting the command whatever the reply says;
    // bit 2 is consulted only for those with SAS features. This rule does not fit a table row, so
    // it stands outside the loop.
    writer.privateFlag({ATTR_NAME_FIRMWARE_SUPPORTS_REORDER_COMMAND, ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_TRUE,
                        ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_FALSE},
                       !controller.SupportsSASFeatures() || isSet(yetMore, 2));
    for (const ControllerFlagRow &row : controllerFlags) {
        const unsigned int bits = row.word == FlagWord::ActiveRomStatus ? identify.bActiveROMStatus : yetMore;
        // Comparing with setMeansFalse inverts the bit when asked. A normal row with its bit set
        // gives true != false, which is true; an inverted row with its bit set gives true != true,
        // which is false.
        const bool set = isSet(bits, row.bit) != row.setMeansFalse;
        if (row.isPublic)
            writer.flag(row.flag, set);
        else
            writer.privateFlag(row.flag, set);
    }
}

// Whether the controller's HBA mode is on, from its NVRAM flags; nothing when it cannot say.
void publishHbaModeEnabled(AttributeWriter &writer, Schema::ArrayController &controller)
{
    // A result local to this function: a failed read here is not passed on to the caller, and the
    // attribute is simply not written.
    Core::OperationReturn own;
    SenseControllerCommand<SenseControllerParametersTrait> parameters(0, 0);
    // The payload may be read only after both tests pass, since a command can run and still come
    // back with an error.
    if (!runBmicCommand(parameters, &controller, own) || !own.IsSuccess())
        return;
    const unsigned int nvramFlags = parameters.payload()->bNVRAMFlags;
    // Either bit is enough, so NVRAM flag values of 0x04, 0x08 and 0x0C all give true.
    writer.flag({ATTR_NAME_HBA_MODE_ENABLED, ATTR_VALUE_HBA_MODE_ENABLED_TRUE, ATTR_VALUE_HBA_MODE_ENABLED_FALSE},
                isSet(nvramFlags, 2) || isSet(nvramFlags, 3));
}

// Publishes the logical and physical drive counts, but only for a controller whose location
// attribute says local. For others both attributes stay as they were.
void publishDriveCounts(AttributeWriter &writer, Schema::ArrayController &controller,
                        const ReadArrayControllerInfo::IdentifyReply &identify)
{
    if (!controller.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL))
        return;
    writer.number(ATTR_NAME_LOGICAL_DRIVE_COUNT, ConfiguredLogicalDriveCount(identify));
    // The external drives are merged into the map of present drives before counting, so a drive
    // that appears in both is counted once. Adding two separate counts would count it twice.
    DrivePresentMap present(controller, identify);
    present |= ExternalDriveMap(controller, identify);
    writer.number(ATTR_NAME_PHYSICAL_DRIVE_COUNT, present.Count());
}

// Indexed by the two lowest bits of the extended flag word, so the table must keep exactly four
// entries in this order.
const char *const nvramChecksumStates[] = {
    ATTR_VALUE_NVRAM_CHECKSUM_STATUS_OK,
    ATTR_VALUE_NVRAM_CHECKSUM_STATUS_NO_BOARD_ID,
    ATTR_VALUE_NVRAM_CHECKSUM_STATUS_USING_BACKUP,
    ATTR_VALUE_NVRAM_CHECKSUM_STATUS_FAILED,
};

// The NVRAM checksum state and the two flags that live in the word at 268 count only when the
// controller says the reply reaches that far.
void publishExtendedFlags(AttributeWriter &writer, const _IDENTIFY_CONTROLLER &identify)
{
    const unsigned int evenMore = identify.dwEvenMoreControllerFlags;
    // Both conditions are needed. A structure length of exactly 268 ends just before the word,
    // hence the strict comparison.
    const bool extended = isSet(identify.dwYetMoreControllerFlags, 20) && identify.dwFixedStructureLength > 268;
    // Without the extended word the checksum state is not written at all, because no entry of the
    // table stands for an unknown state. With it, a word ending in binary 10 selects entry 2, the
    // using-backup state.
    if (extended)
        writer.text(ATTR_NAME_NVRAM_CHECKSUM_STATUS, nvramChecksumStates[evenMore & 0x03]);
    // Unlike the checksum state, these two flags are always passed on, and they are false when the
    // word is out of reach. ReadArrayInfo depends on the first one to decide whether a drive's
    // 64-bit block count may be used.
    writer.privateFlag({ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                        ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE,
                        ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_FALSE},
                       extended && isSet(evenMore, 9));
    writer.privateFlag(
        {ATTR_NAME_IS_VUXO_SUPPORTED, ATTR_VALUE_IS_VUXO_SUPPORTED_TRUE, ATTR_VALUE_IS_VUXO_SUPPORTED_FALSE},
        extended && isSet(evenMore, 7));
}

void publishRevisions(AttributeWriter &writer, const _IDENTIFY_CONTROLLER &identify)
{
    // A build number of zero is treated as not reported and leaves the attribute unwritten.
    if (identify.wFirmwareBuildNumber != 0)
        writer.number(ATTR_NAME_FIRMWARE_BUILD, identify.wFirmwareBuildNumber);
    const char revision = identify.cMarketingRevision;
    // Only the capital letters A to Z count as a revision. A zero byte, a digit or a lower-case
    // letter gives the unknown value instead of putting an odd character into the attribute.
    writer.text(ATTR_NAME_HARDWARE_REVISION,
                revision >= 'A' && revision <= 'Z' ? Common::string(revision) : ATTR_VALUE_HARDWARE_REVISION_UNKNOWN);
    // The cast makes the range test below independent of whether plain char is signed on the
    // platform.
    const unsigned char stampStart = static_cast<unsigned char>(identify.sFirmwareCompileTimeStamp[0]);
    // The stamp is used only when the offset field is above 244 and the first byte is a non-zero
    // 7-bit character. An empty stamp starts with 0 and a byte of 0x80 or more is not ASCII, so
    // both are skipped.
    if (identify.wOffsetToExtendedDrivePresentMap > 244 && stampStart >= 1 && stampStart <= 127)
        writer.text(
            ATTR_NAME_FIRMWARE_COMPILE_STAMP,
            Common::fromFixedField(identify.sFirmwareCompileTimeStamp, sizeof identify.sFirmwareCompileTimeStamp));
}

// Publishes VKT support for every controller, and the enabler status only for the one controller
// name tested below.
void publishDualParity(AttributeWriter &writer, const Schema::ArrayController &controller,
                       const _IDENTIFY_CONTROLLER &identify)
{
    const unsigned char support = identify.bVKTSupport;
    // The range is inclusive at both ends: 0xC0 and 0xC9 count as supported, 0xBF and 0xCA do not.
    writer.flag({ATTR_NAME_IS_VKT_SUPPORTED, ATTR_VALUE_IS_VKT_SUPPORTED_TRUE, ATTR_VALUE_IS_VKT_SUPPORTED_FALSE},
                support >= 0xC0 && support <= 0xC9);
    if (!controller.HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_FENZOR))
        return;
    const unsigned char enabler = identify.bAccessModuleStatus;
    // Zero leaves the status unwritten, 7 gives OK, and every other value gives failed.
    if (enabler != 0)
        writer.text(ATTR_NAME_VKT_ENABLER_STATUS,
                    enabler == 7 ? ATTR_VALUE_VKT_ENABLER_STATUS_OK : ATTR_VALUE_VKT_ENABLER_STATUS_FAILED);
}

} // namespace

// Publishes the single strongest reason from disabledConfigStatus, or the OK value when no reason
// bit is set, so this status is written on every call.
void ReadArrayControllerInfo::publishDisabledConfigStatus(Schema::ArrayController &controller,
                                                          const IdentifyReply &identify)
{
    AttributeWriter writer(controller);
    const char *status = disabledConfigStatus(*identify);
    // Tested apart from the ranked reasons, so it is reported even when another reason wins the
    // status. The attribute is written only when the bit is set; a clear bit does not remove a
    // value from an earlier call.
    if (isSet(identify->wYetMoreSwappedCableFlags, 7))
        writer.text(ATTR_NAME_CONTROLLER_HAS_UNSUPPORTED_SAS_DRIVES,
                    ATTR_VALUE_CONTROLLER_HAS_UNSUPPORTED_SAS_DRIVES_TRUE);
    writer.text(ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS, status);
}

// Publishes the rest of the identify reply. The order of the calls matters in places, because some
// later writes are meant to replace values stored from the feature tables.
void ReadArrayControllerInfo::publishControllerConfiguration(Schema::ArrayController &controller,
                                                             const IdentifyReply &identify)
{
    AttributeWriter writer(controller);
    const _IDENTIFY_CONTROLLER &reply = *identify;
    const unsigned int yetMore = reply.dwYetMoreControllerFlags;
    controller.SetIdentifyFlags(identify);
    // All three conditions must hold: bit 5 in both fields and a daughterboard type of zero. The
    // same bit 5 of the flag word also feeds ATTR_NAME_MINIMUM_MEMORY_RAID through
    // controllerFlags.
    writer.flag(
        {ATTR_NAME_CONTROLLER_QVN_MODE, ATTR_VALUE_CONTROLLER_QVN_MODE_TRUE, ATTR_VALUE_CONTROLLER_QVN_MODE_FALSE},
        isSet(yetMore, 5) && isSet(reply.bActiveROMStatus, 5) && reply.bDaughterboardType == 0);
    const uint32_t safeStripe = reply.dwMaximumSafeFullStripeSizeMB;
    Core::DevicePtr carrier = Schema::FindController(controller.GetSharedThis());
    // The value goes on the device that FindController returns, not on this object, so that device
    // must exist. The factor 2048 turns megabytes into 512-byte sectors: 4 becomes 8192. The cast
    // to 64 bits comes first because a 32-bit product would overflow from 2097152 megabytes
    // upwards.
    if (safeStripe != 0 && carrier.get() != nullptr)
        AttributeWriter(*carrier).privateValue(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE,
                                               Common::Any(static_cast<unsigned long long>(safeStripe) * 2048));
    // Any bit in these two bytes counts, including ones that have no disabled-configuration
    // reason. The third field, wYetMoreSwappedCableFlags, is not part of the test.
    writer.privateFlag({ATTR_NAME_HAS_SWAPPED_CABLE_FLAGS, ATTR_VALUE_HAS_SWAPPED_CABLE_FLAGS_TRUE,
                        ATTR_VALUE_HAS_SWAPPED_CABLE_FLAGS_FALSE},
                       reply.bSwappedCableFlags != 0 || reply.bMoreSwappedCableFlags != 0);
    // Shifting by 11 multiplies by 2048, so 512 becomes 1048576. The largest 16-bit input gives
    // 134215680, which still fits in 32 bits.
    writer.number(ATTR_NAME_CONTROLLER_MEMORY_SIZE,
                  static_cast<uint32_t>(static_cast<uint32_t>(reply.wTotalAvailableMemorySize) << 11));
    publishDriveCounts(writer, controller, identify);
    writer.privateFlag({ATTR_NAME_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE,
                        ATTR_VALUE_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE_TRUE,
                        ATTR_VALUE_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE_FALSE},
                       isSet(yetMore, 27));

    // Controllers outside the two families below are reported as hot-plug capable without looking
    // at the feature bytes.
    bool hotPlug = true;
    if (controller.HasPrivateAttributeValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                            ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_MELQUAR) ||
        controller.HasPrivateAttributeValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                            ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL)) {
        storeFeatureFlags(writer, reply, familyFeatureFlags);
        // Bit 1, the one published as enabling hot-plug, decides alone. Firmware that sets bit 0
        // but not bit 1 is therefore published with hot-plug support false.
        hotPlug = isSet(reply.pbFeaturesSupported[2], 1);
        // The option ROM fields are read only when the reply reports Corvel base support. The
        // explicit length of 4 means the revision field needs no terminating zero.
        if (isSet(reply.pbFeaturesSupported[2], 3)) {
            writer.text(ATTR_NAME_CORVEL_OPTION_ROM_FW_REVISION, Common::string(reply.sOptionRomFWRev, 4));
            writer.number(ATTR_NAME_CORVEL_OPTION_ROM_FW_BUILD, reply.wOptionRomFWBuild);
        }
    }
    storeFeatureFlags(writer, reply, mirroringFeatureFlags);
    writer.flag({ATTR_NAME_HOTPLUG_SUPPORTED, ATTR_VALUE_HOTPLUG_SUPPORTED_TRUE, ATTR_VALUE_HOTPLUG_SUPPORTED_FALSE},
                hotPlug);
    publishControllerFlags(writer, controller, reply);
    // The same bit that publishes HBA mode support. Testing it first avoids sending an extra
    // command to a controller that does not have the mode.
    if (isSet(yetMore, 25))
        publishHbaModeEnabled(writer, controller);
    storeFeatureFlags(writer, reply, featureFlags);
    writer.privateFlag({ATTR_NAME_ZQV_ENABLED, ATTR_VALUE_ZQV_ENABLED_TRUE, ATTR_VALUE_ZQV_ENABLED_FALSE}, false);
    // Must come after the feature table, which has just stored both VOD flags from the reply. For
    // this controller name they are replaced with true whatever the reply said.
    if (controller.HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_YARVO_T)) {
        writer.privateFlag({ATTR_NAME_VOD_ENABLED, ATTR_VALUE_VOD_ENABLED_TRUE, ATTR_VALUE_VOD_ENABLED_FALSE}, true);
        writer.privateFlag({ATTR_NAME_VOD_SUPPORTED, ATTR_VALUE_VOD_SUPPORTED_TRUE, ATTR_VALUE_VOD_SUPPORTED_FALSE},
                           true);
    }

    const bool sas = controller.SupportsSASFeatures();
    // Only controllers without SAS features take the port count from here. For the others
    // publishSubsystemInformation writes the same attribute as the sum of internal and external
    // ports.
    if (!sas)
        writer.number(ATTR_NAME_PORTS, reply.bProtocolChipCount);
    const unsigned short perArray = reply.wMaximumPhysicalDrivesPerLogicalUnit;
    const unsigned short volumes = reply.wMaximumLogicalDevicesSupported;
    // A zero in the reply means no limit was given, and the controller object's own limit is used
    // instead. The logical volume limit follows the same rule.
    writer.privateValue(ATTR_NAME_MAX_DRIVES_PER_ARRAY,
                        Common::Any(perArray != 0 ? perArray : controller.getMaxPhysicalDrives()));
    writer.privateValue(ATTR_NAME_MAX_LOGICAL_VOLUMES,
                        Common::Any(volumes != 0 ? volumes : controller.getMaxLogicalDrives()));
    // On a SAS controller a zero stands for 256 drives per port; without SAS features a zero is
    // published as it is.
    writer.number(ATTR_NAME_DRIVES_PER_PORT, sas && reply.bDrivesPerBus == 0 ? 256 : reply.bDrivesPerBus);
    publishRevisions(writer, reply);
    publishExtendedFlags(writer, reply);
    publishDualParity(writer, controller, reply);
    // The casts fix the type that goes into the Any, so it does not depend on how the reply
    // structure declares its fields.
    writer.privateValue(ATTR_NAME_CPLD_REVISION, Common::Any(static_cast<unsigned char>(reply.bCPLDRevision)));
    writer.privateValue(ATTR_NAME_CPU_REVISION, Common::Any(static_cast<unsigned char>(reply.bCPURev)));
}

} // namespace Operations
