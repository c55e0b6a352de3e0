/*
 * Turns a host-device-info record into location attributes and a board id. The bus type decides
 * which board id field counts and whether a PCI location is written, while the kind of location
 * decides which slot fields are. publishSlotLocation has to run before publishBoardId, because the
 * latter reads the slot attribute back to add the suffix.
 */
#include "operations/discovery/HostLocation.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/boards/BoardIds.h"

namespace Operations {

namespace {

constexpr uint32_t busTypeEisa = 1;
constexpr uint32_t busTypePci = 2;

uint32_t slotSuffixBoardId()
{
    return Boards::findBoardIdRow("DRAVITH")->boardIds()[0];
}

} // namespace

uint32_t boardIdOf(const OSTREL_HOST_DEVICE_INFO &info)
{
    if (info.busType == busTypePci)
        return info.pciBoardId;
    if (info.busType == busTypeEisa)
        return info.eisaBoardId;
    return 0;
}

bool isSlotSuffixBoard(uint32_t boardId)
{
    return boardId == slotSuffixBoardId();
}

void publishPciLocation(Core::Device &device, const OSTREL_HOST_DEVICE_INFO &info)
{
    if (info.busType != busTypePci)
        return;
    AttributeWriter writer(device);
    // The cast keeps the low 16 bits, so the test against 65535 works whatever the width of the
    // record's field.
    const uint16_t domain = static_cast<uint16_t>(info.pciDomain);
    if (domain != 65535)
        writer.number(ATTR_NAME_PCI_DOMAIN, domain);
    const struct {
        const char *name;
        uint8_t value;
    } parts[] = {{ATTR_NAME_PCI_BUS, info.pciBus},
                 {ATTR_NAME_PCI_DEVICE, info.pciDevice},
                 {ATTR_NAME_PCI_FUNCTION, info.pciFunction}};
    for (const auto &part : parts) {
        // Zero is a number like any other here; only 255 drops the part.
        if (part.value != 255)
            writer.number(part.name, part.value);
    }
}

void publishSlotLocation(Core::Device &device, const OSTREL_HOST_DEVICE_INFO &info)
{
    AttributeWriter writer(device);
    // Kind 0 writes six numbers as they stand. Kind 1 writes the slot alone, with 255 turned into
    // the unknown text. Other kinds write nothing.
    if (info.locationKind == 0) {
        writer.number(ATTR_NAME_SLOT, info.slot);
        writer.number(ATTR_NAME_CABINET, info.cabinet);
        writer.number(ATTR_NAME_CELL, info.cell);
        writer.number(ATTR_NAME_IO_CABINET, info.ioCabinet);
        writer.number(ATTR_NAME_IO_BAY, info.ioBay);
        writer.number(ATTR_NAME_IO_CHASSIS, info.ioChassis);
    } else if (info.locationKind == 1) {
        if (info.slot == 255)
            writer.text(ATTR_NAME_SLOT, ATTR_VALUE_SLOT_UNKNOWN);
        else
            writer.number(ATTR_NAME_SLOT, info.slot);
    }
}

void publishBoardId(Core::Device &device, uint32_t boardId)
{
    AttributeWriter writer(device);
    writer.number(ATTR_NAME_SUBSYSTEM_ID, boardId);
    // The unknown text must stay exact, so it gets no suffix.
    if (!isSlotSuffixBoard(boardId) || device.HasAttributeValue(ATTR_NAME_SLOT, ATTR_VALUE_SLOT_UNKNOWN))
        return;
    // Slot "3" becomes "3b". The suffix goes onto the stored text, so a second call without a
    // fresh slot would add it again.
    writer.text(ATTR_NAME_SLOT, device.GetAttribute(ATTR_NAME_SLOT) + "b");
}

} // namespace Operations
