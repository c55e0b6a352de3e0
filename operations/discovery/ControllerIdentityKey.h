#pragma once

#include "commands/payloads/SubsystemParameters.h"
#include "platform/ostrel/include/ostrel.h"

#include "foundation/String.h"

// The identity key of a local array controller; its unique id is "AC:" and the key, and a
// controller found again is matched with the one in the tree by it. The first rule that gives a
// text wins: the controller's serial number, else its cache's (only from a reply that arrived);
// the slot; the cell-based location; the PCI location; the library handle in decimal.
Common::string localControllerIdentityKey(void *handle, const OSTREL_HOST_DEVICE_INFO &info,
                                          const _SUBSYSTEM_PARAMETERS *subsystem);
