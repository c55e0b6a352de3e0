/*
 * Takes the count from the reply's first byte and moves to the 16-bit field only if the reply
 * reaches that far; an empty reply counts 0.
 */
#include "commands/ConfiguredLogicalDriveCount.h"

#include <cstddef>

namespace {

constexpr uint8_t extendedCountMark = 0xFF;

} // namespace

ConfiguredLogicalDriveCount::ConfiguredLogicalDriveCount(const Common::copy_ptr<_IDENTIFY_CONTROLLER> &reply)
{
    if (reply.length() < 1) {
        return;
    }
    count_ = reply->bConfiguredLogicalDrives;
    const size_t extendedEnd = offsetof(_IDENTIFY_CONTROLLER, wExtendedLogicalUnitCount) + 2;
    // A reply shorter than 156 bytes keeps 255.
    if (count_ == extendedCountMark && reply.length() >= extendedEnd) {
        count_ = reply->wExtendedLogicalUnitCount;
    }
}
