#pragma once

#include "core/Capability.h"
#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/OperationReturn.h"
#include "foundation/String.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Operations {

// How operations that move logical drives onto a new array choose its drives: the unassigned
// drives under the controller, grouped by interface, each with room for the drives' blocks, and
// exactly as many as the logical drives need of one interface.

// The ATTR_NAME_INTERFACE choice of a new array of `count` drives: one instance, in the fixed
// interface order, per interface with at least `count` suitable unassigned drives of at least
// `blocksPerDrive` usable blocks, holding those drives; the first instance is the default. No
// instance when `count` is 0 or no new array may be planned: create array is refused under the
// controller, other than for the array count while neither the arrays nor the logical drives
// under it exceed its logical-drive maximum.
Core::CapabilityPtr newArrayInterfaces(const Core::DevicePtr &controller, uint16_t count, uint64_t blocksPerDrive);

// Publishes under the root the choice `typeName` between the existing target arrays (`existing`,
// the default, when there is any) and a new array of one of the interfaces (`fresh`, the default
// when it is the only one); when there is neither, the root carries the unavailable reason.
void publishTargetChoice(Core::Capability &root, const char *typeName, const char *existing, const char *fresh,
                         const Core::CapabilityPtr &targets, const Core::CapabilityPtr &interfaces,
                         const char *unavailableReason);

// The drives named for a new array when they are exactly `count` distinct drives that one
// interface of the choice offers; otherwise none.
Core::DeviceList offeredNewArrayDrives(const Core::DevicePtr &controller, const Core::CapabilityPtr &interfaces,
                                       const std::vector<Common::string> &ids, uint16_t count);

// Plans an array of the drives under the controller (maps sized like the given array's), then
// marks them data drives, adds the array to the tree and discovers it; null when no array is
// planned (the result says why, and the tree is as it was) or the planned array is not found again.
Core::DevicePtr buildNewArray(const Core::DevicePtr &controller, const Core::DevicePtr &sizedLike,
                              const Core::DeviceList &drives, Core::OperationReturn &result);

// Takes a planned array that an operation could not fill out of the tree, its drives unassigned
// again and linked to it no more: the tree is as the operation found it, so the same request may be
// made again. A drive the controller took meanwhile is read again by the refresh after the failure.
void withdrawPlannedArray(const Core::DevicePtr &array);

// The class of `childName` under the instance `value` of the class `name` under the node; null
// when there is none.
Core::CapabilityPtr classUnder(const Core::CapabilityPtr &node, const char *name, const char *value,
                               const char *childName);
// Whether the drive's status is one of the states, or a predicted failure while predictive spare
// rebuild is on: such a drive takes no logical drive's data.
bool isExcludedDrive(const Core::DevicePtr &drive, std::span<const char *const> states, bool predictiveSpareRebuild);
// Whether the class offers an instance of that unique id.
bool offersId(const Core::CapabilityPtr &idClass, const Common::string &id);
bool hasNoChild(const Core::CapabilityPtr &node);

} // namespace Operations
