#pragma once

#include "platform/ostrel/LogicalDriveDetails.h"
#include "platform/ostrel/LogicalDriveMedia.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OstrelSim {

// A logical drive as its controller's logical-drive commands describe it.
struct LogicalDriveModel {
    uint16_t number = 0;
    std::string label; // up to 64 characters
    uint32_t volumeIdentifier = 0;
    std::vector<uint8_t> identifier; // 16 bytes
    // Older firmware leaves the identifier out of IDENTIFY LOGICAL DRIVE; the drive's INQUIRY of
    // the identification page always carries it.
    bool identifyReportsIdentifier = true;
    uint64_t blocks = 0;
    uint16_t blockSize = 512;
    uint16_t faultTolerance = 0; // 0 RAID 0, 2 mirrored, 3 RAID 5 or 50, 5 RAID 6 or 60, 6 triple mirror
    uint8_t parityGroups = 0;    // above 0: RAID 50 or 60 with that many groups
    uint8_t status = 0;          // bUnitStatus
    std::vector<uint16_t> drives;
    std::vector<uint16_t> spares;
    // The layout before a transformation: SENSE ORIGINAL LOGICAL DRIVE CONFIGURATION answers only
    // while there is one, and the configuration says so.
    std::vector<uint16_t> originalDrives;
    std::vector<uint16_t> activeSpares;
    std::vector<uint16_t> failedDrives;
    // The 0x5D entries of the data drives, in the order of `drives`, where the fleet sets them
    // against what the controller would work out (a layout whose pairs or sets do not match).
    std::vector<uint16_t> pairedDrives;
    LogicalDriveLayout layout;
    LogicalDriveState state;
    LogicalDriveMedia media; // changed by writes under the controller's lock
    // The fixed record of the last configuration a set or change command wrote, or empty: the
    // configuration sense answers it, with what the controller works out itself laid over it.
    std::vector<uint8_t> writtenConfiguration;
    // Set without data drives: no longer enumerated, its number free to configure again.
    bool deleted = false;
    // Made by a configuration write to a free number, not described by the fleet.
    bool created = false;
    // Status senses left until a changed layout is in place; meanwhile the drive reports that it
    // is expanding and keeps its drives from before as the original configuration.
    uint16_t transformationSensesLeft = 0;

    // The drives that the fault tolerance consumes, as the configuration reports them.
    uint16_t drivesForFaultTolerance() const;
    // The controller's drive-grouping entry of each data drive, in the order of `drives`: the
    // mirror partner (the first half pairs with the second), the mirror set (three drives each)
    // or the parity group (equal shares in order); 0 for other levels. The fleet's `pairedDrives`
    // stand instead when there is one for each data drive.
    std::vector<uint16_t> groupingEntries() const;
    // The layout's blocks per drive, else what the controller lays out for the drive's blocks:
    // whole stripes on each data drive (stripedBlocksPerDrive).
    uint64_t blocksPerDrive() const;
    // Whole stripes on every data drive for the blocks, as the controller lays a drive out; the
    // last stripe takes the remainder when the stripes divide evenly among the drives. Without a
    // stripe, the blocks over the data drives; 0 without a data drive.
    static uint64_t stripedBlocksPerDrive(uint64_t blocks, uint16_t stripe, uint16_t dataDrives);
    uint16_t dataDriveCount() const;
    // The unit status a sense reports: expanding while a changed layout is not yet in place.
    uint8_t reportedStatus() const;
    // One status sense nearer to the changed layout being in place.
    void advanceTransformation();
    // Whether its range of blocks on each drive shares a block and a drive with the other's.
    bool overlaps(const LogicalDriveModel &other) const;
};

} // namespace OstrelSim
