#pragma once

#include "core/Capability.h"
#include "core/Device.h"
#include "core/DevicePtr.h"
#include "core/FilterReturn.h"
#include "core/OperationReturn.h"

#include <cstdint>
#include <functional>

namespace Operations {

class VirtualArray;

// What adding drives to an array or taking drives out of it weighs, read afresh from the tree:
// the controller that holds the array (its storage system, else its array controller), the
// first array controller at or below it, and what the array holds.
struct ArrayResizeContext {
    Core::DevicePtr array;
    Core::DevicePtr controller;
    // Null in a tree without one; its attributes then read as absent.
    Core::Device *arrayController = nullptr;
    Core::DeviceList logicalDrives;
    uint16_t dataDriveCount = 0;
    bool multipleParityGroups = false;
    bool holdsGroupedLevel = false;

    explicit ArrayResizeContext(const Core::DevicePtr &arrayDevice);

    bool ArrayControllerHas(const char *name, const char *text) const;
    // The array controller's ATTR_NAME_MAX_DRIVES_PER_ARRAY; 0 when absent or of another type.
    uint16_t MaxDrivesPerArray() const;
};

// The parity groups a logical drive's layout counts for the drive-count rules. RAID 50 and 60
// without a group count (or with 0) count as one group, so that no rule divides by zero.
uint16_t parityGroupsOf(const Core::Device &logicalDrive);
bool isGroupedLevel(const Common::string &raid);
// The least common multiple of drive counts (0 counting as 1), held at 65535: no array reaches
// that many drives, and a truncated multiple could read 0 and then divide by zero.
uint16_t driveCountMultiple(unsigned a, unsigned b);
// A block count read as signed 64-bit text and compared unsigned.
uint64_t signedBlocks(const Core::Device &device, const char *name);

// What every operation that lays an array's logical drives out again needs first: a logical
// drive on the array ("ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN" without one), then the
// controllers' status, transformation cache and working cache.
Core::FilterReturn arrayLayoutFilters(const Core::DevicePtr &device);

// Builds the class of the type argument on the root from the types offered, the first always
// tried, the second only when asked; `offer` gives a type's instance, or null after putting its
// reason on the root. With a type offered the root carries no reason.
using TypeOffer = std::function<Core::CapabilityPtr(const char *type, bool isDefault)>;
void publishTypes(const Core::CapabilityPtr &root, const char *argumentName, const char *first, const char *second,
                  bool trySecond, const TypeOffer &offer);
// The instance's argument class as the description gives it: MINIMUM/MAXIMUM/INCREMENT counts.
void publishCounts(Core::Capability &drives, unsigned short minimum, unsigned short maximum, unsigned short increment);

// Takes the array's plan, changes it, commits it into the result and discards it, whatever the
// commit gave.
void commitChange(const Core::DevicePtr &array, const std::function<void(VirtualArray &)> &change,
                  Core::OperationReturn &result);

} // namespace Operations
