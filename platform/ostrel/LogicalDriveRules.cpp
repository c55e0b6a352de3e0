/*
 * Decides whether a controller takes a written logical-drive layout. acceptsLayout runs the checks
 * in turn and stops at the first that fails: the drives named, their count, the room on them,
 * overlap with other logical drives and, for a set, whether the data drives stay the same. The
 * order matters, because the check for room dereferences drives that the first check has found
 * present.
 */
#include "platform/ostrel/LogicalDriveRules.h"

#include "platform/ostrel/Device.h"

#include <algorithm>

namespace OstrelSim {
namespace {

constexpr uint8_t kUnitFailed = 1;

enum FaultTolerance : uint16_t {
    kNone = 0,
    kDedicatedParity = 1,
    kMirrored = 2,
    kParity = 3,
    kMirroredParity = 4,
    kDualParity = 5,
    kTripleMirror = 6,
};

// Whether `count` drives split into `groups` equal groups of at least `least` drives each.
bool groupsOf(std::size_t count, uint8_t groups, std::size_t least)
{
    // Testing for two groups first also keeps a zero count away from the division. Twelve drives
    // in 2 groups with a least of 4 pass with 6 each; ten in 4 groups fail.
    return groups >= 2 && count % groups == 0 && count / groups >= least;
}

} // namespace

bool driveCountFits(const LogicalDriveModel &drive)
{
    const std::size_t count = drive.drives.size();
    switch (drive.faultTolerance) {
    case kNone:
        return count >= 1;
    case kDedicatedParity:
        return count >= 3;
    case kMirrored:
        return count >= 2 && count % 2 == 0;
    case kParity:
        // No parity groups means one plain set, which needs only the level's least count.
        return drive.parityGroups != 0 ? groupsOf(count, drive.parityGroups, 3) : count >= 3;
    case kMirroredParity:
        return count >= 6 && count % 2 == 0;
    case kDualParity:
        return drive.parityGroups != 0 ? groupsOf(count, drive.parityGroups, 4) : count >= 4;
    case kTripleMirror:
        return count >= 3 && count % 3 == 0;
    default:
        // An unknown level fits no drive count, so its layout is refused.
        return false;
    }
}

namespace {

// Null when the number has no device, when the device is not a physical drive or when it has no
// target.
const TargetModel *presentDrive(const ControllerModel &controller, uint16_t number)
{
    const Device *device = controller.numberedDevice(number);
    if (device == nullptr || device->kind != DeviceKind::PhysicalDrive)
        return nullptr;
    return device->target.get();
}

bool namesOnlyPresentDrives(const ControllerModel &controller, const LogicalDriveModel &drive)
{
    auto present = [&controller](uint16_t number) { return presentDrive(controller, number) != nullptr; };
    return std::ranges::all_of(drive.drives, present) && std::ranges::all_of(drive.spares, present);
}

// Call only after namesOnlyPresentDrives has passed, since the target is dereferenced unchecked.
// Spares are not measured.
bool fitsOnDrives(const ControllerModel &controller, const LogicalDriveModel &drive)
{
    const uint64_t end = drive.layout.dataOffset + drive.blocksPerDrive();
    return std::ranges::all_of(drive.drives, [&](uint16_t number) {
        const TargetModel &target = *presentDrive(controller, number);
        const uint64_t reserved = target.details.identify.reservedBlocks;
        // A drive the fleet gives no size sets no limit.
        return target.blocks == 0 || (target.blocks >= reserved && end <= target.blocks - reserved);
    });
}

bool overlapsAnother(const ControllerModel &controller, const LogicalDriveModel &written)
{
    return std::ranges::any_of(controller.logicalDrives, [&written](const Device *other) {
        // Skips the drive's own number, or rewriting a drive in place would collide with its
        // present range.
        return other->reachable() && other->logicalDrive->number != written.number &&
               written.overlaps(*other->logicalDrive);
    });
}

// Compares sorted copies, so a new order of the same drives passes. A free number, a deleted drive
// or a failed one may take any.
bool keepsDataDrives(const LogicalDriveModel &written, const LogicalDriveModel *current)
{
    if (current == nullptr || current->deleted || current->status == kUnitFailed)
        return true;
    std::vector<uint16_t> before = current->drives;
    std::vector<uint16_t> after = written.drives;
    std::ranges::sort(before);
    std::ranges::sort(after);
    return before == after;
}

} // namespace

bool acceptsLayout(const ControllerModel &controller, const LogicalDriveModel &written,
                   const LogicalDriveModel *current, LayoutWrite write)
{
    if (!namesOnlyPresentDrives(controller, written) || !driveCountFits(written))
        return false;
    if (!fitsOnDrives(controller, written) || overlapsAnother(controller, written))
        return false;
    return write == LayoutWrite::Change || keepsDataDrives(written, current);
}

} // namespace OstrelSim
