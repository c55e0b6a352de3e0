#pragma once

#include "commands/PhysicalDriveMap.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "core/DevicePtr.h"
#include "foundation/CopyPtr.h"
#include "foundation/String.h"

#include <cstdint>

class BMICDevice;

namespace Operations {

// One logical drive of a layout plan: what the controller holds now (current) and what the plan
// makes of it (planned). A value, copied whole into lists; the device it was read from is shared.
// Blocks are 512 bytes; offsets and sizes count blocks on each physical drive, stripes blocks,
// alignments bytes (read only while logical-drive alignment is on, else 0).
class VirtualLogicalDrive {
public:
    struct Layout {
        uint8_t parityGroupCount = 0;
        uint16_t blockSize = 0;
        uint64_t blocksPerDrive = 0;
        uint64_t dataOffset = 0;
        uint8_t faultToleranceDrives = 0;
        uint16_t stripeSize = 0;
        uint64_t useableBlocks = 0;
        uint32_t alignment = 0;
        Common::string raid;
        PhysicalDriveMap dataDrives;
        Common::string parityShift;
        Common::string parityDistribution;
    };

    // Everything 0 and empty.
    VirtualLogicalDrive() = default;
    // Read from the logical drive's attributes and its controller's; both layouts equal, drive maps
    // empty but sized for the controller (the plan that owns the drive fills them).
    explicit VirtualLogicalDrive(const Core::DevicePtr &device);

    // Adds the drives to both layouts' maps and takes the controller's physical drive count, for a
    // drive read from one array and placed onto another.
    void SetDriveMaps(const DriveMap &drives, uint16_t driveCount);
    // Raises the offset to the next multiple of the alignment step: the larger of the drive's own
    // alignment and the given one, which then becomes the planned alignment. An alignment below
    // one block does not round.
    void AlignOffset(uint64_t &offset, uint32_t alignment);
    // Whether any planned item differs from the current one (alignment only while alignment is
    // on).
    bool IsModified() const;
    bool HasSameNumber(const VirtualLogicalDrive &other) const { return driveNumber == other.driveNumber; }

    // Whether the planned and the current range on each drive share a block.
    bool OverlapsOriginal() const;
    // False only for a drive that moves up into its own range while the change leaves it fewer
    // data drives: the controller cannot read ahead of where it writes.
    bool IsValidOffsetChange() const;
    // Whether the controller can carry the change out; the reason for a refusal goes to the debug
    // log only.
    bool IsValid() const;
    // Edits a configuration sensed from the controller for this drive into the planned layout;
    // false, and the configuration untouched, when the planned offset does not fit its fields.
    // Only a drive the plan resizes gets a new geometry; every other keeps its parameter table,
    // 64-bit size and big-size flag as sensed, so that moving it never rounds its size.
    bool FillConfiguration(BMICDevice &facet, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &payload,
                           const PhysicalDriveMap &spares, bool gaps) const;
    bool IsResized() const { return planned.useableBlocks != current.useableBlocks; }
    // The size the configuration written for the planned layout carries. A resized drive: whole
    // 255-head cylinders while 65,535 of them hold the planned size, else the planned size itself
    // in the 64-bit field. Any other: its size as the controller reported its geometry.
    uint64_t WrittenBlocks() const;
    // Whether the written configuration carries at least the planned size, so that no drive loses
    // a block to the change.
    bool KeepsSize() const { return WrittenBlocks() >= planned.useableBlocks; }
    // The size a configuration carries as a controller reads it: the 64-bit size where bit 0 of
    // the property byte is set, else heads x sectors x cylinders.
    static uint64_t CarriedBlocks(const _LOGICAL_DRIVE_CONFIG &configuration);

    // The data drives of a layout's RAID level, drive count and parity groups; 0 when the level
    // has none for that count.
    static uint16_t DataDriveCount(const Layout &layout);
    // Whole stripes on each data drive for a useable size; 0 when there is no data drive or no
    // stripe, which validation refuses.
    static uint64_t BlocksPerDrive(uint64_t useableBlocks, uint16_t stripeSize, uint16_t dataDrives);
    // What the planned layout needs on each drive: whole stripes for its planned size, as the
    // controller lays out every drive it is sent (0 without a stripe or a data drive).
    uint64_t NeededBlocksPerDrive() const;
    // Whether the planned blocks per drive hold what the planned layout needs.
    bool FootprintHolds() const { return planned.blocksPerDrive >= NeededBlocksPerDrive(); }
    // RAID 50 and RAID 60, whose drives form parity groups.
    static bool IsParityGroupLevel(const Common::string &raid);
    // An empty map sized for the controller of the device (the legacy size without one).
    static PhysicalDriveMap ControllerMap(const Core::DevicePtr &device);

    // The geometry the controller reported: what a drive the plan does not resize keeps.
    struct ReportedGeometry {
        uint8_t heads = 0;
        uint16_t cylinders = 0;
        bool bigSize = false;
    };

    Core::DevicePtr device;
    uint16_t driveNumber = 0;
    uint16_t physicalDriveCount = 0;
    // The heads of the geometry written for a resized drive.
    uint8_t heads = 0;
    uint8_t sectors = 0;
    ReportedGeometry reported;
    bool predictiveSpareMode = false;
    bool placed = false;
    Layout planned;
    Layout current;
};

} // namespace Operations
