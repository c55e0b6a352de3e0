/*
 * Finds marked blocks by reading them and overwrites the marker in place. Run has Find fill an
 * array of block numbers and calls Rewrite for each nonzero entry, while HasMarkers stops after
 * Find. The computed candidates are tried only when neither block 1 nor block 2 carries the
 * marker.
 */
#include "operations/common/BlockMarkerUpdater.h"

#include "operations/common/LogicalDriveDataTag.h"
#include "operations/common/LogicalDriveVocabulary.h"

#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <cstring>

namespace Operations {
namespace {

constexpr char kMarker[] = {'H', 'B', 'l', 'k'};
// One byte longer than kMarker: the closing zero is written too, so a rewrite changes five bytes
// although the test compares four.
constexpr char kDeletedMarker[] = {'D', 'B', 'l', 'k', '\0'};
constexpr uint32_t kDivisors[] = {64, 128, 256, 512, 16, 32};
// Blocks a cylinder: 255 heads x 63 sectors, then 64 heads x 32 sectors.
constexpr uint32_t kCylinderBlocks[] = {255 * 63, 64 * 32};

using ReadBlock = SenseLogicalDriveCommand<ReadLogicalDriveTrait>;
using WriteBlock = SetLogicalDriveCommand<WriteLogicalDriveTrait>;

// The k-th candidate on a drive of `size` whole-cylinder blocks; 0 when there is none.
uint32_t candidateBlock(uint32_t size, uint32_t divisor)
{
    // Adding 38 before dividing by 39 rounds up. For size 16065000 and divisor 64: 251015, then
    // 6437, an area of 25876 and candidate block 12939.
    const uint32_t area = 128 + 4 * (((size / divisor) + 38) / 39);
    return area < size ? area / 2 + 1 : 0;
}

bool startsWithMarker(const _READ_WRITE_BUFFER &block)
{
    return std::memcmp(block.ARRAY, kMarker, sizeof kMarker) == 0;
}

} // namespace

void BlockMarkerUpdater::Run()
{
    Found found{};
    if (!Find(found))
        return;
    for (uint32_t block : found) {
        if (block != 0)
            Rewrite(block);
    }
}

bool BlockMarkerUpdater::HasMarkers()
{
    Found found{};
    return Find(found);
}

bool BlockMarkerUpdater::Find(Found &found)
{
    if (CarriesMarker(1))
        found[0] = 1;
    // Tested even when block 1 matched, since each marked block needs its own rewrite.
    if (CarriesMarker(2))
        found[1] = 2;
    if (found[0] != 0 || found[1] != 0)
        return true;
    for (uint32_t cylinderBlocks : kCylinderBlocks) {
        if (FindInCandidates(cylinderBlocks, found))
            return true;
    }
    return false;
}

bool BlockMarkerUpdater::FindInCandidates(uint32_t cylinderBlocks, Found &found)
{
    const auto useable = static_cast<uint32_t>(Common::toInt32(drive_->GetAttribute(ATTR_NAME_USEABLE_BLOCKS)));
    // Dividing first drops the partial cylinder: 100000 blocks at 16065 a cylinder become 6
    // cylinders, or 96390 blocks.
    const uint32_t size = useable / cylinderBlocks * cylinderBlocks;
    for (uint32_t divisor : kDivisors) {
        const uint32_t candidate = candidateBlock(size, divisor);
        // A drive too small for one divisor ends the whole geometry, not just that divisor.
        if (candidate == 0)
            return false;
        if (CarriesMarker(candidate) || CarriesMarker(candidate + 1)) {
            // One match records both blocks of the pair; Rewrite reads each again and skips one
            // without the marker.
            found[2] = candidate;
            found[3] = candidate + 1;
            return true;
        }
    }
    return false;
}

bool BlockMarkerUpdater::CarriesMarker(uint32_t block)
{
    ReadBlock read(drive_->GetDriveNumber(), block, Tag());
    read.setRetryLimit(0);
    BMICDevice &bmic = *drive_;
    return read.execute(bmic) && startsWithMarker(*read.payload());
}

void BlockMarkerUpdater::Rewrite(uint32_t block)
{
    ReadBlock read(drive_->GetDriveNumber(), block, Tag());
    read.setRetryLimit(0);
    BMICDevice &bmic = *drive_;
    if (!read.execute(bmic) || !startsWithMarker(*read.payload()))
        return;
    // Only the start of the buffer just read is changed, so the rest of the block is written back
    // as it was.
    std::memcpy(read.payload()->ARRAY, kDeletedMarker, sizeof kDeletedMarker);
    WriteBlock write(drive_->GetDriveNumber(), read.payload(), block, Tag());
    write.execute(bmic);
}

uint32_t BlockMarkerUpdater::Tag() const
{
    return logicalDriveDataTag(*drive_);
}

} // namespace Operations
