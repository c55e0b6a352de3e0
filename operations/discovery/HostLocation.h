#pragma once

#include "core/Device.h"
#include "platform/ostrel/include/ostrel.h"

#include <cstdint>

// Where the library places a host device (an array controller or a host bus adapter) and which
// board it is, published from its host-device-info record. Every number is unsigned decimal text;
// the library's "unknown" values (255, 65535) leave their attribute out.
namespace Operations {

// The PCI board id on PCI, the EISA board id on EISA, else 0.
uint32_t boardIdOf(const OSTREL_HOST_DEVICE_INFO &info);
// The one board whose slot texts and identity keys carry a "b" suffix.
bool isSlotSuffixBoard(uint32_t boardId);

// PCI domain, bus, device and function; only on the PCI bus.
void publishPciLocation(Core::Device &device, const OSTREL_HOST_DEVICE_INFO &info);
// The slot and the cell-based location numbers, by the record's kind of location.
void publishSlotLocation(Core::Device &device, const OSTREL_HOST_DEVICE_INFO &info);
// ATTR_NAME_SUBSYSTEM_ID, then the slot suffix of the suffix board (a device without a slot
// gets the slot "b" alone).
void publishBoardId(Core::Device &device, uint32_t boardId);

} // namespace Operations
