/*
 * Compares what a write was planned from, as the device tree shows it, with the logical drive
 * configurations read from the controller, and refuses the write at the first difference. The
 * chained calls only collect logical drives, drive maps and numbers, and may come in any order and
 * repeatedly, since each one adds to what is there. Holds then reads the controller once and tests
 * the named logical drives, the drives worked around, the given numbers and last the drives that
 * must be free. A failed comparison ends in refuseChanged, which replaces the caller's result.
 */
#include "operations/configuration/PlanCheck.h"

#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerView.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/VirtualLogicalDrive.h"

#include "commands/FieldMaps.h"
#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"
#include "foundation/DebugLog.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace Operations {
namespace {

// This value in the 32-bit block count says that the size stands in the 64-bit field instead; see
// configuredBlocks.
constexpr uint32_t kBlocksInBigField = 0xFFFFFFFF;

using HeldConfiguration = Common::copy_ptr<_LOGICAL_DRIVE_CONFIG>;
using TreeDrives = std::map<uint16_t, Core::DevicePtr>;

// Runs to the larger of the two bit counts, so that a drive numbered past the end of the shorter
// map is still compared.
bool sameDriveSet(const DriveMap &a, const DriveMap &b)
{
    const uint32_t bits = std::max(a.BitCount(), b.BitCount());
    for (uint32_t drive = 0; drive < bits; ++drive) {
        if (a.IsSet(drive) != b.IsSet(drive))
            return false;
    }
    return true;
}

// One-way on purpose: outer may hold drives that inner lacks. With array spares 8 and 9, a logical
// drive with spare 8 passes, and one with spares 8 and 10 does not.
bool drivesWithin(const DriveMap &inner, const DriveMap &outer)
{
    for (uint32_t drive = 0; drive < inner.BitCount(); ++drive) {
        if (inner.IsSet(drive) && !outer.IsSet(drive))
            return false;
    }
    return true;
}

bool sharesADrive(const DriveMap &a, const DriveMap &b)
{
    // The intersection is made in a copy, because &= changes its left side and the caller's map
    // must stay as it is.
    PhysicalDriveMap both(a);
    both &= b;
    return both.Count() != 0;
}

uint64_t configuredBlocks(const _LOGICAL_DRIVE_CONFIG &configuration)
{
    // A 32-bit count of 1000 is taken as 1000, while 0xFFFFFFFF makes the 64-bit field the answer.
    // Both branches are widened to 64 bits, so a large size is not cut before it is compared as
    // text.
    return configuration.dwBlocksOnVolume == kBlocksInBigField ? uint64_t{configuration.qwBigBlocksInLogicalDrive}
                                                               : uint64_t{configuration.dwBlocksOnVolume};
}

// What differs between the logical drive the tree shows and the controller's configuration of its
// number, read as discovery reads it; nothing when they are one drive.
std::optional<const char *> differenceFromTree(BMICDevice &facet, Core::Device &drive,
                                               const HeldConfiguration &configuration)
{
    // Checks run from identity to layout and stop at the first mismatch, so one reason is reported
    // even when several values differ. The reasons are string literals, so the returned pointer
    // stays valid.
    const _LOGICAL_DRIVE_CONFIG &held = *configuration;
    if (drive.HasAttribute(ATTR_NAME_SIGNATURE) &&
        drive.GetAttribute(ATTR_NAME_SIGNATURE) != Common::toString(held.dwSignature))
        return "its signature differs";
    // The drives are compared only when the tree's parent is an array; under another parent, the
    // remaining values decide alone.
    if (auto *array = dynamic_cast<Schema::Array *>(drive.GetParent().get())) {
        if (!sameDriveSet(DriveAssignmentMap(facet, configuration), array->GetDataDrives()))
            return "its drives differ";
        if (!drivesWithin(SpareAssignmentMap(facet, configuration), array->GetSpareDrives()))
            return "its spares differ";
    }
    uint64_t offset = 0;
    uint64_t blocksPerDrive = 0;
    // Fills offset and blocksPerDrive from the held configuration; only the offset takes part in
    // the comparison.
    Schema::LogicalDrive::GetPhysicalDriveBlocks(drive, configuration, offset, blocksPerDrive);
    if (drive.GetAttribute(ATTR_NAME_DATA_OFFSET) != Common::toString(offset))
        return "its data offset differs";
    if (drive.GetAttribute(ATTR_NAME_USEABLE_BLOCKS) != Common::toString(configuredBlocks(held)))
        return "its size differs";
    // The level is decoded from three raw fields, with just the low byte of the fault tolerance
    // mode, into the text form that the tree's attribute is compared with.
    const Common::string level =
        Schema::LogicalDrive::DecodeRaidLevel(static_cast<unsigned char>(held.wFaultToleranceMode & 0xFF),
                                              held.bDataDistributionMode, held.wDrivesConsumedForFaultTolerance);
    if (drive.GetAttribute(ATTR_NAME_RAID) != level)
        return "its RAID level differs";
    return std::nullopt;
}

// Returns false each time, so that a check can refuse and leave in one statement. The earlier
// result is overwritten, not added to. A null device is allowed and leaves out the changed-device
// attribute, as when physicalDriveNumbered finds nothing.
bool refuseChanged(const Common::string &what, const Core::DevicePtr &device, Core::OperationReturn &result)
{
    Common::DebugLog::printf("The controller no longer holds what the write planned from: %s", what.c_str());
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    Core::AttributePublisher::PublishAttribute(
        result,
        Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, ATTR_VALUE_OPERATION_FAILURE_REASON_CONFIGURATION_CHANGED));
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_CHANGED_CONFIGURATION, what));
    if (device.get() != nullptr)
        Core::AttributePublisher::PublishAttribute(
            result, Core::Attribute(ATTR_NAME_CHANGED_DEVICE, device->GetAttribute(ATTR_NAME_UNIQUE_ID)));
    Core::WriteLedger::RequireRefresh();
    return false;
}

Common::string logicalDriveName(uint16_t number)
{
    return "logical drive " + Common::toString(number);
}

// The tree's logical drive at the number, or a refusal naming what the controller holds there.
bool knownAsHeld(BMICDevice &facet, const TreeDrives &known, uint16_t number, const HeldConfiguration &configuration,
                 const Core::DevicePtr &controller, Core::OperationReturn &result)
{
    const auto drive = known.find(number);
    if (drive == known.end())
        return refuseChanged(logicalDriveName(number) + ": not in the tree", controller, result);
    if (const std::optional<const char *> differs = differenceFromTree(facet, *drive->second, configuration))
        return refuseChanged(logicalDriveName(number) + ": " + *differs, drive->second, result);
    return true;
}

// Matches the number as decimal text against the drives below the controller; null when none
// carries it.
Core::DevicePtr physicalDriveNumbered(const Core::DevicePtr &controller, uint32_t number)
{
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
        if (drive->GetAttribute(ATTR_NAME_DEVICE_NUMBER) == Common::toString(number))
            return drive;
    }
    return Core::DevicePtr();
}

// A drive the write takes for itself that a logical drive of the controller holds already.
bool drivesFree(const ControllerView &view, BMICDevice &facet, const DriveMap &drives, bool asSpare,
                const Core::DevicePtr &controller, Core::OperationReturn &result)
{
    // Each drive of the map is looked up in every configuration read. If drive 7 is a spare of
    // logical drive 2, laying it in is refused as "physical drive 7: a spare of logical drive 2",
    // while making it a spare passes this test.
    for (uint32_t drive = 0; drive < drives.BitCount(); ++drive) {
        if (!drives.IsSet(drive))
            continue;
        const Common::string name = "physical drive " + Common::toString(drive);
        for (const auto &[number, configuration] : view.drives) {
            if (DriveAssignmentMap(facet, configuration).IsSet(drive))
                return refuseChanged(name + ": in " + logicalDriveName(number),
                                     physicalDriveNumbered(controller, drive), result);
            if (!asSpare && SpareAssignmentMap(facet, configuration).IsSet(drive))
                return refuseChanged(name + ": a spare of " + logicalDriveName(number),
                                     physicalDriveNumbered(controller, drive), result);
        }
    }
    return true;
}

} // namespace

// The two later maps are copies of around_, which works because the class declares around_ before
// them: members are initialized in declaration order, not in the order of this list.
PlanCheck::PlanCheck(const Core::DevicePtr &device)
    : controller_(Schema::FindController(device)),
      around_(VirtualLogicalDrive::ControllerMap(device)),
      laidIn_(around_),
      spares_(around_)
{
}

// The device must be a Schema::LogicalDrive and not null, because Holds dereferences it and casts
// by reference, which throws for any other class.
PlanCheck &PlanCheck::Changes(const Core::DevicePtr &logicalDrive)
{
    changed_.push_back(logicalDrive);
    return *this;
}

PlanCheck &PlanCheck::Around(const Core::DevicePtr &array)
{
    // A device that is no Schema::Array, null included, adds no drives.
    if (auto *schemaArray = dynamic_cast<Schema::Array *>(array.get())) {
        around_ |= schemaArray->GetDataDrives();
        around_ |= schemaArray->GetSpareDrives();
    }
    return *this;
}

PlanCheck &PlanCheck::Around(const DriveMap &drives)
{
    around_ |= drives;
    return *this;
}

PlanCheck &PlanCheck::LaysIn(const DriveMap &drives)
{
    laidIn_ |= drives;
    return *this;
}

PlanCheck &PlanCheck::MakesSpares(const DriveMap &drives)
{
    spares_ |= drives;
    return *this;
}

PlanCheck &PlanCheck::Gives(uint16_t number)
{
    given_.insert(number);
    return *this;
}

bool PlanCheck::Holds(BMICDevice &facet, Core::OperationReturn &result, ControllerView *read) const
{
    // A tree that lacks a logical drive, or a value, is named as such first: it is not a change.
    if (!result.IsSuccess() || !EveryLogicalDriveSeen(controller_, result))
        return false;
    // Maps each number to its device for the lookups in knownAsHeld. If two devices had the same
    // number, emplace would keep the first.
    TreeDrives known;
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller_, ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        if (const auto *drive = dynamic_cast<const Schema::LogicalDrive *>(device.get()))
            known.emplace(drive->GetDriveNumber(), device);
    }
    std::set<uint16_t> numbers;
    for (const auto &entry : known)
        numbers.insert(entry.first);
    ControllerView own;
    // The view is read straight into the caller's object when there is one, so the caller may find
    // it filled even when a later comparison refuses the write.
    ControllerView &view = read != nullptr ? *read : own;
    if (!ControllerView::Read(facet, numbers, view, result))
        return false;
    // These logical drives must exist on the controller, so a missing one is refused here. A given
    // number, further down, may be absent, since absent means free.
    for (const Core::DevicePtr &device : changed_) {
        const uint16_t number = dynamic_cast<const Schema::LogicalDrive &>(*device).GetDriveNumber();
        const auto held = view.drives.find(number);
        if (held == view.drives.end())
            return refuseChanged(logicalDriveName(number) + ": not on the controller", device, result);
        if (const std::optional<const char *> differs = differenceFromTree(facet, *device, held->second))
            return refuseChanged(logicalDriveName(number) + ": " + *differs, device, result);
    }
    // Looks from the controller's side, so a logical drive the tree has never shown is caught when
    // it uses even one of the drives in around_.
    for (const auto &[number, configuration] : view.drives) {
        if (sharesADrive(DriveAssignmentMap(facet, configuration), around_) &&
            !knownAsHeld(facet, known, number, configuration, controller_, result))
            return false;
    }
    // Example: with 5 given and no logical drive 5 in the view, the number passes; with one there,
    // it must match the tree's logical drive 5 in all that differenceFromTree compares.
    for (const uint16_t number : given_) {
        const auto held = view.drives.find(number);
        if (held != view.drives.end() && !knownAsHeld(facet, known, number, held->second, controller_, result))
            return false;
    }
    // A drive the count says the controller holds, and no number read shows, may be on any drive
    // and at any number.
    if (!view.whole && (around_.Count() != 0 || laidIn_.Count() != 0 || spares_.Count() != 0 || !given_.empty()))
        return refuseChanged("logical drives: more on the controller than it shows", controller_, result);
    // The short circuit matters: after a refusal for the laid-in drives, the spares are not
    // tested, so the first reason stays in the result.
    return drivesFree(view, facet, laidIn_, false, controller_, result) &&
           drivesFree(view, facet, spares_, true, controller_, result);
}

} // namespace Operations
