/*
 * Checks how a host device record becomes location and board id attributes. Both tests are tables:
 * a record is filled from the case, the publish functions write to a fresh standalone controller,
 * and its texts are compared. Slot texts depend on the location kind and the board's suffix, while
 * the PCI parts and the board id depend on the bus type.
 */
#include "StandaloneController.h"

#include "operations/discovery/HostLocation.h"
#include "operations/discovery/boards/BoardIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DiscoveryScene::StandaloneController;

// The text expected for an attribute that was not published.
const char absent[] = "(absent)";

TEST(HostLocation, SlotTextsCarryTheSuffixOfTheOneBoard)
{
    // Board ids come from the table by code name, so the cases hold no raw numbers; the first id
    // of the row stands for the board.
    const uint32_t suffixBoard = Boards::findBoardIdRow("DRAVITH")->boardIds()[0];
    const uint32_t plainBoard = Boards::findBoardIdRow("KOLVISH")->boardIds()[0];
    struct Case {
        const char *name;
        uint32_t locationKind;
        uint16_t slot;
        uint32_t boardId;
        std::string slotText, cabinet;
    };
    // With kind 1, slot 5 on the suffix board gives "5b", but 255 means unknown and takes no
    // suffix. With kind 0 the cabinet is published too and 255 is an ordinary number.
    const Case cases[] = {
        {"slot", 1, 5, plainBoard, "5", absent},
        {"slot of the suffix board", 1, 5, suffixBoard, "5b", absent},
        {"unknown slot gets no suffix", 1, 255, suffixBoard, ATTR_VALUE_SLOT_UNKNOWN, absent},
        {"cell-based location", 0, 3, suffixBoard, "3b", "9"},
        {"255 means nothing in a cell-based location", 0, 255, plainBoard, "255", "9"},
        {"neither kind: the suffix alone", 2, 5, suffixBoard, "b", absent},
        {"neither kind on another board", 2, 5, plainBoard, absent, absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        OSTREL_HOST_DEVICE_INFO info{};
        info.busType = 2;
        info.locationKind = c.locationKind;
        info.slot = c.slot;
        info.cabinet = 9;
        info.pciBoardId = c.boardId;
        // The board id attribute is published after the slot, so the suffix has to come from the
        // record itself.
        Operations::publishSlotLocation(*controller, info);
        Operations::publishBoardId(*controller, Operations::boardIdOf(info));
        EXPECT_EQ(controller.text(ATTR_NAME_SLOT), c.slotText);
        EXPECT_EQ(controller.text(ATTR_NAME_CABINET), c.cabinet);
        EXPECT_EQ(controller.text(ATTR_NAME_SUBSYSTEM_ID), std::to_string(c.boardId));
    }
}

TEST(HostLocation, PciPartsAndBoardIdsBelongToTheirBus)
{
    struct Case {
        const char *name;
        uint32_t busType;
        int16_t domain;
        uint8_t function;
        std::string domainText, functionText, subsystemId;
    };
    // Domain -1 and function 255 mark unknown PCI parts, which stay unpublished.
    const Case cases[] = {
        {"PCI", 2, 1, 2, "1", "2", "305419896"},
        {"PCI with unknown parts", 2, -1, 255, absent, absent, "305419896"},
        {"EISA has its own board id", 1, 1, 2, absent, absent, "2271560481"},
        {"SCSI has none", 3, 1, 2, absent, absent, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        OSTREL_HOST_DEVICE_INFO info{};
        info.busType = c.busType;
        info.pciDomain = c.domain;
        info.pciBus = 4;
        info.pciFunction = c.function;
        // Both ids are set on every bus, so a pick from the wrong field shows: 0x12345678 is
        // 305419896 and 0x87654321 is 2271560481.
        info.pciBoardId = 0x12345678;
        info.eisaBoardId = 0x87654321;
        Operations::publishPciLocation(*controller, info);
        Operations::publishBoardId(*controller, Operations::boardIdOf(info));
        EXPECT_EQ(controller.text(ATTR_NAME_PCI_DOMAIN), c.domainText);
        EXPECT_EQ(controller.text(ATTR_NAME_PCI_FUNCTION), c.functionText);
        EXPECT_EQ(controller.text(ATTR_NAME_SUBSYSTEM_ID), c.subsystemId);
    }
}

} // namespace
