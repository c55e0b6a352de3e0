/*
 * Derives a logical drive's reported figures from its drive list, fault tolerance and layout:
 * redundancy, grouping, blocks per drive, status and overlap with another drive. The block count
 * per drive rests on the data drive count, which rests on the redundancy, so a change to one
 * reaches the overlap test too.
 */
#include "platform/ostrel/LogicalDriveModel.h"

#include <algorithm>

namespace OstrelSim {

namespace {

constexpr uint16_t kMirrored = 2;
constexpr uint16_t kParity = 3;
constexpr uint16_t kDualParity = 5;
constexpr uint16_t kTripleMirror = 6;
constexpr uint8_t kStatusExpanding = 10;

} // namespace

uint16_t LogicalDriveModel::drivesForFaultTolerance() const
{
    const auto count = static_cast<uint16_t>(drives.size());
    // A parity group count of 0 is treated as one group.
    const uint16_t groups = std::max<uint16_t>(1, parityGroups);
    switch (faultTolerance) {
    case kMirrored:
        return static_cast<uint16_t>(count / 2);
    case kTripleMirror:
        // Two of every three drives are copies: 6 drives give 4.
        return static_cast<uint16_t>(count / 3 * 2);
    case kParity:
        return groups;
    case kDualParity:
        return static_cast<uint16_t>(2 * groups);
    default:
        return 0;
    }
}

std::vector<uint16_t> LogicalDriveModel::groupingEntries() const
{
    const std::size_t count = drives.size();
    // Explicit pairings are used only when there is one for each drive; otherwise the entries are
    // worked out.
    if (pairedDrives.size() == count)
        return pairedDrives;
    std::vector<uint16_t> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (faultTolerance == kMirrored && count >= 2)
            entries[i] = drives[(i + count / 2) % count];
        else if (faultTolerance == kTripleMirror)
            entries[i] = static_cast<uint16_t>(i / 3);
        else if (parityGroups != 0)
            entries[i] = static_cast<uint16_t>(i * parityGroups / count);
    }
    return entries;
}

uint16_t LogicalDriveModel::dataDriveCount() const
{
    const auto count = static_cast<uint16_t>(drives.size());
    const uint16_t consumed = drivesForFaultTolerance();
    return count > consumed ? static_cast<uint16_t>(count - consumed) : 0;
}

uint64_t LogicalDriveModel::stripedBlocksPerDrive(uint64_t blocks, uint16_t stripe, uint16_t dataDrives)
{
    if (dataDrives == 0)
        return 0;
    if (stripe == 0)
        return blocks / dataDrives;
    const uint64_t rows = blocks / (uint64_t{stripe} * dataDrives);
    // With stripe 128 and 3 data drives, 800 blocks make 6 full stripes, an even 2 rows, plus 32
    // blocks: 288. With 1000 blocks, the 7 full stripes do not divide evenly, so a third row is
    // counted: 384.
    if ((blocks / stripe) % dataDrives == 0)
        return stripe * rows + blocks % stripe;
    return stripe * (rows + 1);
}

// A controller reports the stripes it lays out, so a drive the fleet gives no blocks per drive
// reads what a rewrite of the same drive would make of it.
uint64_t LogicalDriveModel::blocksPerDrive() const
{
    if (layout.blocksPerDrive != 0)
        return layout.blocksPerDrive;
    const uint16_t data = dataDriveCount();
    return data != 0 ? stripedBlocksPerDrive(blocks, layout.stripeSize, data) : blocks;
}

uint8_t LogicalDriveModel::reportedStatus() const
{
    return transformationSensesLeft != 0 ? kStatusExpanding : status;
}

void LogicalDriveModel::advanceTransformation()
{
    if (transformationSensesLeft == 0)
        return;
    // Dividing by the steps still left makes the last step take the whole rest: 100 blocks in 3
    // steps go to 67, 34 and 0.
    state.blocksLeft -= state.blocksLeft / transformationSensesLeft;
    if (--transformationSensesLeft == 0)
        originalDrives.clear();
}

bool LogicalDriveModel::overlaps(const LogicalDriveModel &other) const
{
    const bool sharesDrive = std::ranges::any_of(
        drives, [&other](uint16_t drive) { return std::ranges::find(other.drives, drive) != other.drives.end(); });
    if (!sharesDrive)
        return false;
    const uint64_t end = layout.dataOffset + blocksPerDrive();
    const uint64_t otherEnd = other.layout.dataOffset + other.blocksPerDrive();
    // The ranges exclude their end, so a drive that starts at the block where the other ends does
    // not overlap it.
    return layout.dataOffset < otherEnd && other.layout.dataOffset < end;
}

} // namespace OstrelSim
