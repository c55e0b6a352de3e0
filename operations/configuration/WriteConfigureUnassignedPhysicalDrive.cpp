/*
 * Plans arrays from a controller's unassigned drives and works out which RAID levels can be asked
 * for. The offer is sized by the largest set of drives alike in interface and block count, while
 * the write picks its group anew in each pass. A pass selects a group, splits it into data drives
 * and spares, creates the array and rereads the controller, so the next pass depends on the tree
 * that this reread leaves. One scope of read tracking spans all passes, and a failed run ends by
 * taking its planned arrays back.
 */
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationRefresh.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/FilterConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/PlannedArrays.h"
#include "operations/configuration/UnassignedDrivePass.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/TextAttributeOrder.h"
#include "core/UInt64AttributeOrder.h"
#include "core/Vocabulary.h"
#include "foundation/List.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <vector>

namespace Operations {
namespace {

DriveGroup unassignedDrives(const Core::DevicePtr &controller)
{
    DriveGroup drives;
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        if (drive->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED))
            drives.push_back(drive);
    return drives;
}

// The longest run of neighbours that share both interface and block-count texts.
unsigned longestEqualRun(const DriveGroup &drives)
{
    Common::string interface;
    Common::string blocks;
    unsigned run = 0;
    unsigned longest = 0;
    // Only neighbours are compared, so the caller must sort equal drives together. Drives of
    // SAS/100, SAS/100 and SATA/100 give runs of 2 and 1, hence 2.
    for (const Core::DevicePtr &drive : drives) {
        if (drive->GetAttribute(ATTR_NAME_INTERFACE) == interface &&
            drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS) == blocks) {
            ++run;
            continue;
        }
        // The run that just ended is recorded before the count restarts at 1 for the current
        // drive.
        longest = std::max(longest, run);
        run = 1;
        interface = drive->GetAttribute(ATTR_NAME_INTERFACE);
        blocks = drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS);
    }
    // No later drive closes the last run, so it is compared here; an empty list gives 0.
    return std::max(longest, run);
}

// Picks the level marked as default from the size of the largest group. With RAID 5 and dual
// parity supported, 1, 2, 3 and 4 drives give RAID 0, 1, 5 and 6; without dual parity, 4 drives
// stay at RAID 5.
const char *DefaultRaidLevel(unsigned largestGroup, bool raid5, bool dualParity)
{
    const char *level = ATTR_VALUE_RAID_5;
    if (largestGroup == 1)
        level = ATTR_VALUE_RAID_0;
    else if (largestGroup == 2)
        level = ATTR_VALUE_RAID_1;
    else if (largestGroup >= 4 && dualParity)
        level = ATTR_VALUE_RAID_6;
    const bool parity = level == ATTR_VALUE_RAID_5 || level == ATTR_VALUE_RAID_6;
    // Without RAID 5 support both parity levels are replaced by mirrored ones: 3 drives fall back
    // to RAID 1, and 4 or more to RAID 10.
    if (!raid5 && parity)
        level = largestGroup >= 4 ? ATTR_VALUE_RAID_10 : ATTR_VALUE_RAID_1;
    return level;
}

// A level the largest group can form, with the spare choice where a spare leaves it enough drives.
struct RaidChoice {
    const char *raid;
    bool sparesAllNone; // the spare count is the whole group, so no spare is ever offered
    // The fewest drives the level needs, tested against the whole group and again against what is
    // left once the spare count is taken off.
    unsigned minimum;
    bool needsRaid5;
    bool needsDualParity;
};

constexpr RaidChoice kChoices[] = {
    {ATTR_VALUE_RAID_0, true, 1, false, false},   {ATTR_VALUE_RAID_1, false, 2, false, false},
    {ATTR_VALUE_RAID_10, false, 4, false, false}, {ATTR_VALUE_RAID_5, false, 3, true, false},
    {ATTR_VALUE_RAID_6, false, 4, true, true},
};

void AddRaidLevelChoice(const Core::CapabilityPtr &raidClass, unsigned count, unsigned spareCount, unsigned minimum,
                        const char *value, const char *defaultValue)
{
    if (count < minimum)
        return;
    Core::CapabilityPtr level = argumentValue(Core::AttributeValue(value), Common::string(value) == defaultValue);
    // The difference is signed, so a spare count above the drive count would turn negative instead
    // of wrapping to a huge number. RAID 5 on 3 drives leaves 2, below its minimum of 3, and gets
    // no spare choice; on 4 drives it leaves 3 and gets one.
    if (static_cast<long>(count) - static_cast<long>(spareCount) >= static_cast<long>(minimum)) {
        Core::CapabilityPtr spare = closedTextArgument(ATTR_NAME_ASSIGN_SPARE);
        spare->AddCapability(argumentValue(Core::AttributeValue(ATTR_VALUE_ASSIGN_SPARE_TRUE), true));
        spare->AddCapability(argumentValue(Core::AttributeValue(ATTR_VALUE_ASSIGN_SPARE_FALSE), false));
        level->AddCapability(spare);
    }
    raidClass->AddCapability(level);
}

} // namespace

WriteConfigureUnassignedPhysicalDrive::WriteConfigureUnassignedPhysicalDrive() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteConfigureUnassignedPhysicalDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    Core::CapabilityPtr raidClass = closedTextArgument(ATTR_NAME_RAID);
    // The level list is published before the controller is looked up, so a device without a
    // controller still shows the argument, with no levels under it.
    PublishCapability(capability.get(), raidClass);
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return capability;
    DriveGroup drives = unassignedDrives(controller);
    // The run count needs equal drives side by side. Size is sorted first and interface second, so
    // the grouping depends on the second sort keeping the size order within an interface.
    Common::sort(drives.begin(), drives.end(), Core::UInt64AttributeOrder(ATTR_NAME_TOTAL_BLOCKS, 1));
    Common::sort(drives.begin(), drives.end(), Core::TextAttributeOrder(ATTR_NAME_INTERFACE, 0));
    const unsigned n = longestEqualRun(drives);
    Core::Device *arrayController = firstArrayControllerAtOrBelow(*controller);
    auto *schemaController = dynamic_cast<Schema::ArrayController *>(arrayController);
    // When no array controller is found, both support flags are false and only RAID 0, 1 and 10
    // can be offered.
    const bool raid5 = schemaController != nullptr && schemaController->SupportsRaid5();
    // Discovery publishes the dual-parity flag among the controller's public attributes.
    const bool dualParity =
        arrayController != nullptr &&
        arrayController->HasAttributeValue(ATTR_NAME_IS_VKT_SUPPORTED, ATTR_VALUE_IS_VKT_SUPPORTED_TRUE);
    // For a group of at least one drive this level is also among those the loop offers, so the
    // list has a default. A group of 0 meets no minimum and leaves the list empty.
    const char *defaultLevel = DefaultRaidLevel(n, raid5, dualParity);
    for (const RaidChoice &choice : kChoices) {
        if ((choice.needsRaid5 && !raid5) || (choice.needsDualParity && !dualParity))
            continue;
        // RAID 0 passes the whole group as its spare count, which leaves 0 drives against a
        // minimum of 1.
        AddRaidLevelChoice(raidClass, n, choice.sparesAllNone ? n : 1, choice.minimum, choice.raid, defaultLevel);
    }
    return capability;
}

Core::OperationReturn WriteConfigureUnassignedPhysicalDrive::Visit(Core::Device *device)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Common::string raid = GetArgument(ATTR_NAME_RAID);
    // A level may be offered without the spare choice, so a missing argument is taken as no
    // spares.
    const Common::string assignSpare =
        HasArgument(ATTR_NAME_ASSIGN_SPARE) ? GetArgument(ATTR_NAME_ASSIGN_SPARE) : ATTR_VALUE_ASSIGN_SPARE_FALSE;
    const Core::DevicePtr self = device->GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(self);
    // With no controller there is nothing to configure, and the run answers success.
    if (controller.get() == nullptr)
        return result;
    // Each pass reads the controller again: a drive or an array that the tree lacks would be planned
    // around only after the first pass. The tree is checked once, before anything is sent.
    if (!EveryLogicalDriveSeen(controller, result))
        return result;
    const PlannedArrays planned(controller);
    const Core::WriteLedger::Scope reads;
    // The refused-read test stands before the create-array test, so a run whose reads failed stops
    // without asking for another offer.
    while (result.IsSuccess() && !EndsAtRefusedRead(reads, result) && self->HasOperation(OPERATION_WRITE_CREATE_ARRAY)) {
        const DriveGroup group = SelectUnassignedDriveGroup(controller, self);
        // Array creation may stay offered for drives no interface takes: such a pass has nothing to do.
        if (group.empty())
            break;
        DriveGroup data;
        DriveGroup spares;
        SplitDataAndSpareDrives(controller, group, raid, assignSpare, data, spares);
        // The group comes from the offer's own reads: one that failed ends the write here.
        if (EndsAtRefusedRead(reads, result))
            break;
        result = CreateArrayWithSpares(self, data, spares);
        if (!result.IsSuccess())
            break;
        // The next pass selects from the tree, so it must be reread before the loop looks for
        // further unassigned drives.
        RefreshController(self, result);
        // Without this test, a pass that left its drives unassigned could be repeated without end.
        if (result.IsSuccess() && !PassMadeProgress(controller, data, result))
            break;
    }
    // The loop can also end because create array is no longer offered, and the reads behind that
    // answer came after the last check, so they are checked once more here.
    if (result.IsSuccess())
        EndsAtRefusedRead(reads, result);
    // The arrays stay planned until a logical drive is written on them: the controller holds none
    // of them, so a run that stops leaves none holding drives.
    if (!result.IsSuccess())
        planned.TakeBack();
    return result;
}

Common::string WriteConfigureUnassignedPhysicalDrive::GetName()
{
    return OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE;
}

int WriteConfigureUnassignedPhysicalDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteConfigureUnassignedPhysicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new FilterConfigureUnassignedPhysicalDrive());
}

} // namespace Operations
