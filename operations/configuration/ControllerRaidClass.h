#pragma once

#include "core/Capability.h"
#include "core/DevicePtr.h"

namespace Operations {

// The first direct child of a capability node whose attribute has the text; null when there is
// none or no node.
Core::CapabilityPtr capabilityChildWith(const Core::CapabilityPtr &node, const char *name, const char *text);

// Whether a child of the node is marked default.
bool hasDefaultChild(const Core::CapabilityPtr &node);
// Marks the node's last child default; nothing without children.
void markLastChildDefault(const Core::CapabilityPtr &node);

// The RAID levels and stripe sizes a controller offers: the RAID class of its information read's
// capability (the array controller's or the storage system's read). Null when the controller has
// no such read or its capability names no level.
Core::CapabilityPtr controllerRaidClass(const Core::DevicePtr &controller);

} // namespace Operations
