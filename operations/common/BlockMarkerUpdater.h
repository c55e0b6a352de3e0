#pragma once

#include <array>
#include <cstdint>

namespace Schema {
class LogicalDrive;
}

namespace Operations {

// Rewrites the "HBlk" block markers of a logical drive that is about to be deleted as "DBlk":
// looks in blocks 1 and 2, else in candidate blocks computed from the drive's size under the
// 255 x 63 and then the 64 x 32 disk geometry, and rewrites only the found blocks that still read
// "HBlk". Reads are sent once (retry limit 0); a failed read is a block without the marker and a
// failed write is ignored, so it never changes the outcome of the deletion that runs it. Made on
// the stack for one run; it holds a plain pointer to the drive.
class BlockMarkerUpdater {
public:
    explicit BlockMarkerUpdater(Schema::LogicalDrive *drive) : drive_(drive) {}

    void Run();
    // The finding alone; rewrites nothing.
    bool HasMarkers();

private:
    // Blocks 1 and 2, then a candidate block and the one after it; 0 is nothing to rewrite.
    using Found = std::array<uint32_t, 4>;

    bool Find(Found &found);
    bool FindInCandidates(uint32_t cylinderBlocks, Found &found);
    bool CarriesMarker(uint32_t block);
    void Rewrite(uint32_t block);
    uint32_t Tag() const;

    Schema::LogicalDrive *drive_;
};

} // namespace Operations
