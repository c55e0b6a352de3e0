#pragma once

#include "commands/PhysicalDriveMap.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "foundation/List.h"
#include "foundation/SharedPtr.h"
#include "foundation/String.h"
#include "operations/configuration/VirtualLogicalDrive.h"

#include <cstddef>
#include <cstdint>

namespace Operations {

class PlanCheck;
class VirtualArray;
using VirtualArrayPtr = Common::shared_ptr<VirtualArray>;

// The layout plan of one array: its drive sets, the space on each drive and its logical drives in
// ascending data offset. A transformation is worked out on the planned layouts (the changes
// below), validated, ordered so that no drive is written over data still in use, and committed;
// nothing reaches the controller before `Commit`. Plans are kept in one process-wide cache per
// array device from `Get` to `Discard`, so that the changes of one operation accumulate; every
// caller discards its plan whatever the outcome. Used under the tree lock only.
class VirtualArray {
public:
    explicit VirtualArray(const Core::DevicePtr &array);

    // The cached plan of the array device, built when there is none.
    static VirtualArrayPtr Get(const Core::DevicePtr &array);
    static void Discard(const VirtualArrayPtr &plan);
    // Drops the plans that hold no array device, or one marked deleted.
    static void PurgeStale();
    // The plans the cache holds: none between two operations, since every caller discards its own.
    static std::size_t CachedPlanCount();
    // The identity of the array device as unsigned decimal text.
    Common::string KeyOf() const;
    bool HasDevice() const { return arrayDevice.get() != nullptr; }

    // The planned changes: each edits the planned layouts and lays the drives out again.
    void Expand(const DriveMap &added, bool addParityGroups, uint32_t alignment);
    void Shrink(const DriveMap &removed, bool removeParityGroups, uint32_t alignment);
    void ReplaceDrives(const DriveMap &dataDrives, const DriveMap &spares, uint32_t alignment, uint64_t spacePerDrive);
    void RemoveGaps();
    void AlignLogicalDrives();
    void MigrateLogicalDrive(uint16_t driveNumber, const Common::string &raid, uint8_t parityGroupCount,
                             uint16_t stripeSize, const Common::string &parityShift,
                             const Common::string &parityDistribution);
    void ExtendLogicalDrive(uint16_t driveNumber, uint64_t useableBlocks);
    void DeleteLogicalDrive(uint16_t driveNumber);
    void AppendLogicalDrive(VirtualLogicalDrive &drive);

    // Whether every drive can be changed as planned and, unless told to skip it, the layout fits
    // the space of each drive. Reasons go to the debug log.
    bool Validate(bool skipFit) const;
    // The changed drives in an order in which none is written over the current range of another,
    // each at its new place once scheduled; empty, with `complete` false, when some drive can never
    // be written because the planned ranges overlap.
    Common::list<VirtualLogicalDrive> OrderChanges(bool &complete);
    // Whether every changed drive's written configuration, as the plan knows the controller's,
    // carries at least its planned size: a drive that is only moved keeps every block it had.
    // An operation that writes before its commit asks first.
    bool KeepsSizes() const;
    // Whether the drive, its configuration written again as the controller reported it, keeps its
    // size and, laid out by the controller in whole stripes, stays clear of the drive behind it.
    // True for a number the plan does not hold. Asked before writes outside a plan (spare maps).
    bool RewriteHolds(uint16_t driveNumber) const;
    // Whether no two planned ranges share a block and every changed drive's planned blocks per
    // drive hold what its layout needs: the controller lays each drive it is sent out in whole
    // stripes and refuses one over another, so a plan that breaks either would fail half done.
    bool RangesHold() const;
    // Whether the drives behind a drive that leaves the array keep their sizes and their ranges
    // hold when they close its gap: asked before the drive is deleted or moved away, which is
    // written before the gap closes.
    static bool GapClosesWithoutLoss(const Core::DevicePtr &array, uint16_t driveNumber);
    // Validates, compares the plan with the controller (ComparisonWithController), orders and writes
    // the changed drives, each from its configuration as the controller's view read it, changed
    // (0x54), or, healing, set (0x51) where the drive has failed. An invalid plan, a controller
    // that holds other than the plan was made from, ranges that do not hold, an order that cannot
    // be completed, an offset that does not fit or a written size below a drive's planned one (as
    // planned or as read) fails the result with nothing sent.
    Core::OperationReturn Commit(Core::OperationReturn &result, bool heal);

    // The space on each drive that logical drives may use.
    uint64_t SpacePerDrive() const;

    Core::DevicePtr arrayDevice;
    PhysicalDriveMap plannedDataDrives;
    PhysicalDriveMap currentDataDrives;
    PhysicalDriveMap spareDrives;
    uint16_t physicalDriveBlockSize = 0;
    uint64_t totalBlocksPerPhysicalDrive = 0;
    uint32_t risBlocksPerPhysicalDrive = 0;
    Common::list<VirtualLogicalDrive> logicalDrives;
    bool raid5Allowed = false;
    bool raid6Allowed = false;
    uint16_t raid5DefaultStripe = 0;
    uint16_t raid6DefaultStripe = 0;
    uint32_t alignment = 0;

private:
    // The data drives of a drive's planned layout over the plan's planned drives.
    uint16_t PlannedDataDriveCount(const VirtualLogicalDrive &drive) const;
    void ReadOfferedLevels(const Core::DevicePtr &controller);
    Common::list<VirtualLogicalDrive>::iterator EntryOf(const VirtualLogicalDrive &drive);
    bool MayWriteNow(const VirtualLogicalDrive &drive);
    bool OffsetsFit(const Common::list<VirtualLogicalDrive> &drives) const;
    // The commit's checks of the planned layout: valid (fitting each drive's space unless
    // healing), keeping every size, ranges holding.
    bool LayoutHolds(bool heal) const;
    bool HasGaps() const;
    // What the controller, read just before the first send, must hold for the plan to go ahead:
    // every logical drive of the plan as the tree shows it, no other on the array's drives, and
    // the drives the plan lays in or makes spares free.
    PlanCheck ComparisonWithController() const;
};

} // namespace Operations
