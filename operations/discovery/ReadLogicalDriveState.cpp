// The steps of the logical-drive read that work on its status reply and on the controller's erase
// and surface-analysis replies.
#include "operations/discovery/ReadLogicalDriveInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerGroup.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "operations/discovery/ProgressPercent.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/FieldMaps.h"
#include "core/DeviceFinder.h"
#include "foundation/Map.h"
#include "foundation/NumberText.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"

namespace Operations {

namespace {

// Added to a device number to get its drive index in the status reply, and taken off again on the
// way back. Device 5 has index 133.
constexpr uint16_t kNonSasDriveOffset = 128;
// All ones in the byte field means that it names no drive, and the 16-bit field below has its own
// all-ones mark. Both must be compared before the offset is applied, since the sum would no longer
// match them.
constexpr uint8_t kNoBigDriveRebuilding = 0xFF;
constexpr uint16_t kNoExtendedDriveRebuilding = 0xFFFF;
constexpr uint8_t kPathFailure = 0x02;

// One row ties a mask of the spare status byte to the attribute it drives and to the texts for a
// set and a clear bit. A new flag needs only a new row.
struct SpareFlag {
    uint8_t bit;
    const char *name;
    const char *whenSet;
    const char *whenClear;
};

// The designated flag on bit 0, then one bit each for the other five in this order.
const SpareFlag spareFlags[] = {
    {0x01, ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED, ATTR_VALUE_VOLUME_SPARE_STATUS_DESIGNATED_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_DESIGNATED_FALSE},
    {0x02, ATTR_NAME_VOLUME_SPARE_STATUS_REBUILDING, ATTR_VALUE_VOLUME_SPARE_STATUS_REBUILDING_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_REBUILDING_FALSE},
    {0x04, ATTR_NAME_VOLUME_SPARE_STATUS_SPARE_REBUILT, ATTR_VALUE_VOLUME_SPARE_STATUS_SPARE_REBUILT_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_SPARE_REBUILT_FALSE},
    {0x08, ATTR_NAME_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED, ATTR_VALUE_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED_FALSE},
    {0x10, ATTR_NAME_VOLUME_SPARE_STATUS_ACTIVATED, ATTR_VALUE_VOLUME_SPARE_STATUS_ACTIVATED_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_ACTIVATED_FALSE},
    {0x20, ATTR_NAME_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION,
     ATTR_VALUE_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION_FALSE},
};

// Kept apart from the six flags above because these two are published under a different condition,
// the controller's predictive spare rebuild setting.
const SpareFlag predictiveFlags[] = {
    {0x40, ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE_FALSE},
    {0x80, ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE_TRUE,
     ATTR_VALUE_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE_FALSE},
};

// Erase status by bits 0 to 2 of the state word, from 1; any other reads erasing.
const char *const eraseStatuses[] = {
    ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE, ATTR_VALUE_ERASE_STATUS_ERASING, ATTR_VALUE_ERASE_STATUS_COMPLETED,
    ATTR_VALUE_ERASE_STATUS_FAILED,           ATTR_VALUE_ERASE_STATUS_ABORTED,
};

// Erase pattern by bits 5 to 7; any other reads as the second.
const char *const erasePatterns[] = {
    ATTR_VALUE_ERASE_PATTERN_1,
    ATTR_VALUE_ERASE_PATTERN_2,
    ATTR_VALUE_ERASE_PATTERN_3,
    ATTR_VALUE_ERASE_PATTERN_4,
};

// Removed before each status is evaluated, because a given status writes at most two of them.
// Without that, a drive that finished its rebuild would keep its last block count and percentage.
const char *const progressAttributes[] = {
    ATTR_NAME_BLOCKS_LEFT_TO_REBUILD,
    ATTR_NAME_BLOCKS_LEFT_TO_EXPAND,
    ATTR_NAME_REBUILD_PERCENT_COMPLETE,
    ATTR_NAME_EXPAND_PERCENT_COMPLETE,
};

// Removed at the start of the surface step, which returns early for some drives and would
// otherwise leave the values of an earlier read standing.
const char *const surfaceAttributes[] = {
    ATTR_NAME_PARITY_INITIALIZATION_STATUS,       ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME,
    ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT,        ATTR_NAME_SURFACE_ANALYSIS_BLOCKS_REASSIGNED,
    ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR,
};

// The device whose features decide the drive numbering and under which rebuilding drives are
// looked up. It may be null, so callers test it or pass it to a function that does.
Core::DevicePtr controllingDevice(Schema::LogicalDrive &drive)
{
    return Schema::FindController(drive.GetSharedThis());
}

// Drive indexes of the status reply are the device number plus 128 on a controller without the
// SAS features.
uint16_t driveNumberOffset(const Core::DevicePtr &controlling)
{
    // With no controller to ask, the numbering falls back to the offset of 128.
    if (controlling.get() == nullptr)
        return kNonSasDriveOffset;
    return FilterSASControllerFeatures().Evaluate(controlling).IsAvailable() ? 0 : kNonSasDriveOffset;
}

// The row count is deduced from the array, so one function serves both tables. Each row is written
// whether its bit is set or clear, so a cleared bit overwrites an older text. Bits 0x03 against
// the first table give the designated and rebuilding flags their set text and the other four their
// clear text.
template <std::size_t N>
void publishFlags(AttributeWriter &writer, const SpareFlag (&flags)[N], uint8_t bits)
{
    for (const SpareFlag &flag : flags)
        writer.text(flag.name, (bits & flag.bit) != 0 ? flag.whenSet : flag.whenClear);
}

// Looks for the rebuilding drives in three places, from the most specific to the most general: the
// byte field, the 16-bit field, then the percentage of each drive. Either field, when it names a
// drive, ends the search with that one drive; the percentages can mark several.
void markRebuildingDrives(Schema::LogicalDrive &drive, const _LOGICAL_DRIVE_STATUS &reply,
                          const ReadLogicalDriveInfo::StatusReply &status, const Core::DevicePtr &controlling)
{
    // Subtracts 128 by adding its 16-bit complement, 0x10000 - 128 = 65408, and letting the cast
    // drop the carry. Index 130 gives 65538, which is cut to device number 2. With SAS features
    // the index already is the device number.
    const uint16_t offset =
        driveNumberOffset(controlling) == 0 ? 0 : static_cast<uint16_t>(0x10000 - kNonSasDriveOffset);
    if (reply.bBigDriveRebuilding != kNoBigDriveRebuilding) {
        ReadLogicalDriveInfo::MarkDriveRebuilding(controlling,
                                                  static_cast<uint16_t>(reply.bBigDriveRebuilding + offset));
        return;
    }
    if (reply.wExtendedDriveRebuilding != kNoExtendedDriveRebuilding) {
        ReadLogicalDriveInfo::MarkDriveRebuilding(controlling,
                                                  static_cast<uint16_t>(reply.wExtendedDriveRebuilding + offset));
        return;
    }
    DriveRebuildPercentages percentages(drive, status);
    // Only 1 to 99 percent counts as a rebuild under way; 0 and 100 leave the drive's status
    // alone.
    for (uint32_t i = 0; i < percentages.BitCount(); ++i) {
        const uint8_t percent = percentages[i];
        if (percent >= 1 && percent <= 99)
            ReadLogicalDriveInfo::MarkDriveRebuilding(controlling, static_cast<uint16_t>(i + offset));
    }
}

// The total is passed as the name of an attribute of the drive, because a rebuild is measured
// against the blocks of one drive and an expansion against the useable blocks.
void publishProgress(AttributeWriter &writer, Schema::LogicalDrive &drive, const char *leftName,
                     const char *percentName, const char *totalName, uint64_t left)
{
    writer.number(leftName, left);
    writer.text(percentName, progressPercent(drive, totalName, left));
}

// The element is reached through its text and parsed as 16 bits, then cut to the low byte, so 258
// becomes 2.
uint8_t lowByte(const Common::Any &element)
{
    return static_cast<uint8_t>(Common::toUInt16(element.toString()));
}

} // namespace

void ReadLogicalDriveInfo::ReadActiveSpares(Schema::LogicalDrive &drive, const StatusReply &status)
{
    // The reply gives the replaced drive as an index, so the offset is taken off to store a device
    // number. Without SAS features, a replaced index of 133 is stored as 5.
    const uint16_t offset = driveNumberOffset(controllingDevice(drive));
    ActiveSpareMap spares(drive, status);
    SpareToReplaceList replaced(drive, status);
    Common::map<unsigned short, unsigned short> list;
    for (uint32_t i = 0; i < spares.BitCount(); ++i) {
        if (spares.IsSet(i))
            list[static_cast<unsigned short>(i)] = static_cast<unsigned short>(replaced[i] - offset);
    }
    // Removed first and written only when some spare is active, so a drive without active spares
    // has no such attribute, not an empty or outdated map.
    drive.RemovePrivateAttribute(ATTR_NAME_ACTIVE_SPARE_FOR_LIST);
    if (!list.empty())
        AttributeWriter(drive).privateValue(ATTR_NAME_ACTIVE_SPARE_FOR_LIST, Common::Any(list));
}

// The decoded status is published first and then read back to choose which progress attributes
// apply, so that order must hold. The surface analysis step also reads this status from the drive
// and so depends on this one having run.
void ReadLogicalDriveInfo::ReadStatus(Schema::LogicalDrive &drive, const StatusReply &status)
{
    const _LOGICAL_DRIVE_STATUS &reply = *status;
    const Core::DevicePtr controlling = controllingDevice(drive);
    const Core::DevicePtr found = FindControllerGroup(drive.GetSharedThis()).FirstController();
    // The cast gives null both when no controller was found and when the device is of another
    // type. The multi-domain status is then not written, and the 32-bit block count is used.
    auto *controller = dynamic_cast<Schema::ArrayController *>(found.get());
    AttributeWriter writer(drive);
    writer.text(ATTR_NAME_STATUS, Schema::LogicalDrive::DecodeStatus(status));
    if (controller != nullptr && controller->HasPrivateAttribute(ATTR_NAME_MULTI_PATH_SUPPORTED) &&
        controller->GetPrivateAttribute(ATTR_NAME_MULTI_PATH_SUPPORTED).toString() ==
            ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE)
        writer.text(ATTR_NAME_MULTI_DOMAIN_STATUS, (reply.bRedundantCablingFlags & kPathFailure) != 0
                                                       ? ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                                       : ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
    const bool large = controller != nullptr && controller->SupportsLargeLogicalDrives();
    // The 64-bit count is read only where the controller supports large logical drives; otherwise
    // the 32-bit field holds the blocks left.
    const uint64_t left = large ? uint64_t{reply.qwBigBlocksLeftToRecover} : uint64_t{reply.dwBlocksLeftToRecover};
    for (const char *name : progressAttributes)
        writer.remove(name);
    const Common::string current = drive.GetAttribute(ATTR_NAME_STATUS);
    // Recovering is the one status that also changes other devices: the physical drives found to
    // be rebuilding get that status too.
    if (current == ATTR_VALUE_STATUS_RECOVERING) {
        markRebuildingDrives(drive, reply, status, controlling);
        publishProgress(writer, drive, ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, ATTR_NAME_REBUILD_PERCENT_COMPLETE,
                        ATTR_NAME_BLOCKS_PER_DRIVE, left);
    } else if (current == ATTR_VALUE_STATUS_READY_FOR_RECOVERY) {
        // A drive waiting for its rebuild has blocks left but no progress to compute, so the count
        // is published with the fixed no-progress text. The queued expansion below is treated
        // alike.
        writer.number(ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, left);
        writer.text(ATTR_NAME_REBUILD_PERCENT_COMPLETE, noProgress());
    } else if (current == ATTR_VALUE_STATUS_EXPANDING) {
        publishProgress(writer, drive, ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, ATTR_NAME_EXPAND_PERCENT_COMPLETE,
                        ATTR_NAME_USEABLE_BLOCKS, left);
    } else if (current == ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION) {
        writer.number(ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, left);
        writer.text(ATTR_NAME_EXPAND_PERCENT_COMPLETE, noProgress());
    }
    // This attribute and the expand failure exist only while their byte is non-zero. There is no
    // false text, so each is removed before the test.
    writer.remove(ATTR_NAME_MEDIA_EXCHANGE_READY);
    if (reply.bMediaExchanged != 0)
        writer.text(ATTR_NAME_MEDIA_EXCHANGE_READY, ATTR_VALUE_MEDIA_EXCHANGE_READY_TRUE);
    writer.remove(ATTR_NAME_EXPAND_FAILURE);
    if (reply.bExpandFailure != 0)
        writer.text(ATTR_NAME_EXPAND_FAILURE, ATTR_VALUE_EXPAND_FAILURE_TRUE);
}

// Both tables are read from the same status byte, bits 0 to 5 for the first and bits 6 and 7 for
// the second, each under its own condition.
void ReadLogicalDriveInfo::ReadSpareStatus(Schema::LogicalDrive &drive, const StatusReply &status)
{
    const uint8_t bits = status->bSpareStatus;
    AttributeWriter writer(drive);
    if (IsCapabilityMaskExperimental())
        publishFlags(writer, spareFlags, bits);
    const Core::DevicePtr controlling = controllingDevice(drive);
    // The attribute is tested for presence before its value is read, and a null controller ends
    // the test before either call.
    if (controlling.get() != nullptr && controlling->HasPrivateAttribute(ATTR_NAME_PREDICTIVE_SPARE_REBUILD) &&
        controlling->GetPrivateAttribute(ATTR_NAME_PREDICTIVE_SPARE_REBUILD).toString() ==
            ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED)
        publishFlags(writer, predictiveFlags, bits);
}

void ReadLogicalDriveInfo::MarkDriveRebuilding(const Core::DevicePtr &controlling, unsigned short deviceNumber)
{
    if (controlling.get() == nullptr)
        return;
    Core::DeviceFinder finder(controlling);
    // Type and number must both match, since a device number alone could also fit a device of
    // another type. The number is compared as decimal text.
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(deviceNumber)));
    const Core::DevicePtr found = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    // Overwrites the status the physical drive carries. When no drive has that number, nothing
    // changes.
    if (found.get() != nullptr)
        AttributeWriter(*found).text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_REBUILDING);
}

// Each logical drive has one 16-bit word, found by its drive number, that packs status, pattern
// and percentage. The word 0x3222 reads as status 2, erasing, with pattern index 1, the second
// pattern, and 0x32, or 50 percent.
void ReadLogicalDriveInfo::ReadEraseState(Schema::LogicalDrive &drive, const Common::copy_ptr<_ERASE_STATE> &erase)
{
    LogicalDriveEraseStates states(drive, erase);
    const unsigned short number = drive.GetDriveNumber();
    // A drive number beyond the table has no state word, so the erase attributes are left as they
    // are.
    if (number >= states.BitCount())
        return;
    const uint16_t state = states[number];
    const unsigned status = state & 0x07;
    AttributeWriter writer(drive);
    writer.text(ATTR_NAME_ERASE_STATUS, status >= 1 && status <= std::size(eraseStatuses)
                                            ? eraseStatuses[status - 1]
                                            : ATTR_VALUE_ERASE_STATUS_ERASING);
    // Pattern and percentage are published only while an erase is queued or running. The raw
    // values 0, 6 and 7 read as erasing above but stop here too.
    if (status != 1 && status != 2)
        return;
    const unsigned pattern = (state >> 5) & 0x07;
    writer.text(ATTR_NAME_ERASE_PATTERN,
                pattern < std::size(erasePatterns) ? erasePatterns[pattern] : ATTR_VALUE_ERASE_PATTERN_2);
    writer.number(ATTR_NAME_ERASE_PERCENT_COMPLETE, (state >> 8) & 0x7F);
}

void ReadLogicalDriveInfo::ReadSurfaceStatus(Schema::LogicalDrive &drive,
                                             const Common::copy_ptr<_SURFACE_STATUS> &surface)
{
    AttributeWriter writer(drive);
    for (const char *name : surfaceAttributes)
        writer.remove(name);
    // Only parity levels have parity to initialize, and a failed drive is passed over. Both tests
    // read attributes of the drive, so the RAID level and the status must be published before this
    // step.
    if (!IsParityLevel(drive.GetAttribute(ATTR_NAME_RAID)) ||
        drive.GetAttribute(ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_FAILED)
        return;
    const unsigned short number = drive.GetDriveNumber();
    const uint8_t s = lowByte(SurfaceAnalysisStatuses(drive, surface)[number]);
    // Bit 5 stands for an uncorrected error in the current pass and bit 4 for one in the previous
    // pass. With neither set, the attribute stays removed.
    const bool current = (s & 0x20) != 0;
    const bool previous = (s & 0x10) != 0;
    if (current && previous)
        writer.text(ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR,
                    ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_BOTH_PASSES);
    else if (current)
        writer.text(ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR,
                    ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_CURRENT_PASS);
    else if (previous)
        writer.text(ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR,
                    ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_PREVIOUS_PASS);
    // In progress is what remains when none of the three bits is set. The order of the tests
    // matters when several are: failed wins over not started, and not started over completed, so
    // 0x05 reads as not started.
    const char *initialization = ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS;
    if ((s & 0x02) != 0)
        initialization = ATTR_VALUE_PARITY_INITIALIZATION_STATUS_FAILED;
    else if ((s & 0x04) != 0)
        initialization = ATTR_VALUE_PARITY_INITIALIZATION_STATUS_NOT_STARTED;
    else if ((s & 0x01) != 0)
        initialization = ATTR_VALUE_PARITY_INITIALIZATION_STATUS_COMPLETED;
    else if (surface->wCurrentVolume == number)
        writer.number(ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE, surface->bInitializationPercentageComplete);
    writer.text(ATTR_NAME_PARITY_INITIALIZATION_STATUS, initialization);
    writer.number(ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME, SurfaceAnalysisPassTimes(drive, surface)[number]);
    writer.number(ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT, SurfaceAnalysisPassCounts(drive, surface)[number]);
    writer.number(ATTR_NAME_SURFACE_ANALYSIS_BLOCKS_REASSIGNED, BlocksReassigned(drive, surface)[number]);
}

} // namespace Operations
