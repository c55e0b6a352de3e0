#pragma once

#include "core/Device.h"

// The unique ids of the devices below the root-level ones, built anew whenever they are asked
// for: the id of a device above, a tag such as ",LD:" and the type's key. A device outside the
// conditions of its form (no parent yet, nothing of the kind above) gets the tag and key alone.
namespace Schema {

// The id of the controlling device (FindController) of the device's parent, then tag and key.
Common::string UniqueIdBelowController(Core::Device &device, const char *tag, const Common::string &key);
// The parent's id, then tag and key.
Common::string UniqueIdBelowParent(Core::Device &device, const char *tag, const Common::string &key);
// The id of the nearest logical drive from the parent upwards, then tag and key.
Common::string UniqueIdBelowLogicalDrive(Core::Device &device, const char *tag, const Common::string &key);

} // namespace Schema
