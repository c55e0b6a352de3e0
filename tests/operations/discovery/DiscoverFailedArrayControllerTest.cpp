/*
 * Checks what discovery publishes for failed array controllers: their location, board, lockup
 * code, identity and boot role, and what remains when the library cannot answer. A test loads a
 * fleet written as JSON into the simulator, runs the operation on the re-enumerated root and reads
 * the attributes of the devices found. The fleet has to be loaded before the discovery runs, and a
 * fault or an unready library is set between the two. The boot controller query is a hook
 * installed from outside the operation, so the test that installs one also takes it out again.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/discovery/BootControllerQuery.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverFailedArrayController.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/boards/BoardIds.h"

#include "foundation/NumberText.h"
#include "schema/ModRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// Has to match the text that attributeOrAbsent gives for a missing attribute, because expected
// values are compared with its result.
const char absent[] = "(absent)";

// Writes the first id of the board's row in decimal, the form in which the subsystem id is
// published. The row is used without a null check, so the code name must be in the board table and
// have at least one id.
std::string boardIdOf(const char *codeName)
{
    return std::to_string(Boards::findBoardIdRow(codeName)->boardIds()[0]);
}

// Performs the operation directly on the root that reenumerate returns, so a test can run it
// without registering or attaching it first.
Core::OperationReturn discoverFailed()
{
    return reenumerate()->Perform(Core::DeviceOperationPtr(new Operations::DiscoverFailedArrayController()));
}

Core::DeviceList failedControllers()
{
    return devicesOfType(ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER);
}

// A fleet of failed controllers only.
std::string failedFleet(const std::string &controllers)
{
    return R"({"failedControllers": [)" + controllers + "]}";
}

TEST(DiscoverFailedArrayController, PublishesTheLocationBoardNameAndLockupCode)
{
    // Just the attributes listed in `expected` are compared. One that must be missing is listed
    // with `absent`.
    struct Case {
        const char *name;
        std::string controller;
        std::vector<std::pair<const char *, std::string>> expected;
    };
    // In the first case slot 4 becomes "4b", lockup code 4660 stays decimal, and PCI function 255
    // leaves the function attribute out although bus 5 and device 1 are published. Without a slot,
    // the same board gets the plain unknown-slot text.
    const Case cases[] = {
        {"the slot-suffix board in slot 4",
         R"({"board": "DRAVITH", "slot": 4, "lockupCode": 4660, "bladeSlot": 3, "pci": {"bus": 5, "device": 1, "function": 255}})",
         {{ATTR_NAME_SLOT, "4b"},
          {ATTR_NAME_SUBSYSTEM_ID, boardIdOf("DRAVITH")},
          {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_DRAVITH},
          {ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE, "4660"},
          {ATTR_NAME_BLADE_SLOT, "3"},
          {ATTR_NAME_PCI_BUS, "5"},
          {ATTR_NAME_PCI_DEVICE, "1"},
          {ATTR_NAME_PCI_FUNCTION, absent},
          {ATTR_NAME_IS_BOOT_CONTROLLER, absent}}},
        {"an unknown board without a lockup",
         R"({"boardId": 12345, "slot": 2})",
         {{ATTR_NAME_SLOT, "2"},
          {ATTR_NAME_SUBSYSTEM_ID, "12345"},
          {ATTR_NAME_CONTROLLER_NAME, absent},
          {ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE, absent},
          {ATTR_NAME_BLADE_SLOT, absent}}},
        {"the slot-suffix board in an unknown slot",
         R"({"board": "DRAVITH"})",
         {{ATTR_NAME_SLOT, ATTR_VALUE_SLOT_UNKNOWN}}},
        {"a cell-based location",
         R"({"board": "ZANDLE", "cellLocation": {"cabinet": 1, "cell": 2, "ioCabinet": 3, "ioBay": 4, "ioChassis": 5}})",
         {{ATTR_NAME_CABINET, "1"},
          {ATTR_NAME_CELL, "2"},
          {ATTR_NAME_IO_CABINET, "3"},
          {ATTR_NAME_IO_BAY, "4"},
          {ATTR_NAME_IO_CHASSIS, "5"},
          {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_ZANDLE}}},
        {"the EISA board id on EISA",
         R"({"boardId": 777, "bus": "EISA", "slot": 1})",
         {{ATTR_NAME_SUBSYSTEM_ID, "777"}, {ATTR_NAME_PCI_BUS, absent}}},
        // Unlike a working controller, whose board id is then 0.
        {"the PCI board id on any other bus",
         R"({"boardId": 778, "bus": "SCSI", "slot": 1, "pci": {"bus": 5, "device": 1, "function": 0}})",
         {{ATTR_NAME_SUBSYSTEM_ID, "778"}, {ATTR_NAME_PCI_BUS, absent}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(failedFleet(c.controller));
        EXPECT_TRUE(discoverFailed().IsSuccess());
        const Core::DeviceList found = failedControllers();
        // A wrong count leaves the test here, because the loop below dereferences the first
        // device.
        ASSERT_EQ(found.size(), 1u);
        for (const auto &[name, value] : c.expected)
            EXPECT_EQ(attributeOrAbsent(*found.begin(), name), value) << name;
    }
}

TEST(DiscoverFailedArrayController, IsKnownByItsFullWidthHandleAcrossReenumerations)
{
    loadFleet(failedFleet(R"({"boardId": 1, "slot": 1}, {"boardId": 2, "slot": 2})"));
    // Registry, creator and attachment together make the enumeration itself run the operation, so
    // from here on the test calls reenumerate alone.
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_MOD_ROOT, DeviceOperationRegistry<Schema::ModRoot>::GetOperationList());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_MOD_ROOT,
                                   new DeviceOperationCreator<Operations::DiscoverFailedArrayController>());
    Core::attachOperation(ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_FAILED_ARRAY_CONTROLLERS);
    reenumerate();
    const Core::DeviceList first = failedControllers();
    ASSERT_EQ(first.size(), 2u);
    const std::string id = attribute(*first.begin(), ATTR_NAME_UNIQUE_ID);
    ASSERT_EQ(id.rfind("FAC:", 0), 0u);
    // The digits after the four characters "FAC:" are the handle in decimal. A value above
    // 0xFFFFFFFF shows that it was not cut to 32 bits on its way into the id.
    EXPECT_GT(std::stoull(id.substr(4)), 0xFFFFFFFFull);

    reenumerate();
    const Core::DeviceList again = failedControllers();
    ASSERT_EQ(again.size(), 2u);
    // Compares object addresses: the second enumeration must keep the existing device, not replace
    // it by an equal one.
    EXPECT_EQ(again.begin()->get(), first.begin()->get());
}

TEST(DiscoverFailedArrayController, NamesTheBootControllerWhenTheHealthDriverIsThere)
{
    const std::string dravith = boardIdOf("DRAVITH");
    struct Asked {
        int slot;
        std::string boardId;
    };
    // Filled by the query below through a reference, so the query must not be called once this
    // vector is gone.
    std::vector<Asked> asked;
    Operations::installBootControllerQuery([&asked](uint8_t slot, uint32_t boardId) -> std::optional<bool> {
        asked.push_back({slot, std::to_string(boardId)});
        // Slot 4 is answered true and the unknown slot, which arrives as 255, false. That gives
        // the first two expected values; the third controller has a cell-based location and gets
        // no attribute.
        return slot == 4;
    });
    loadFleet(failedFleet(R"({"board": "DRAVITH", "slot": 4}, {"board": "DRAVITH"},
        {"board": "DRAVITH", "cellLocation": {"cabinet": 1, "cell": 2, "ioCabinet": 3, "ioBay": 4, "ioChassis": 5}})"));
    discoverFailed();

    const Core::DeviceList found = failedControllers();
    std::vector<std::string> boot;
    for (const Core::DevicePtr &controller : found)
        boot.push_back(attributeOrAbsent(controller, ATTR_NAME_IS_BOOT_CONTROLLER));
    // A cell-based location is never asked about.
    EXPECT_EQ(boot, (std::vector<std::string>{ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE, ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE,
                                              absent}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].slot, 4);
    // The unknown slot is still asked about, by its byte.
    EXPECT_EQ(asked[1].slot, 255);
    EXPECT_EQ(asked[1].boardId, dravith);

    // With no query installed the attribute is left out, even for slot 4, which was the boot
    // controller above.
    Operations::installBootControllerQuery(nullptr);
    loadFleet(failedFleet(R"({"board": "DRAVITH", "slot": 4})"));
    discoverFailed();
    EXPECT_EQ(attributeOrAbsent(*failedControllers().begin(), ATTR_NAME_IS_BOOT_CONTROLLER), absent);
}

TEST(DiscoverFailedArrayController, LeavesOutWhatTheLibraryCannotTellAndStillSucceeds)
{
    loadFleet(
        failedFleet(R"({"name": "failed0", "boardId": 1, "slot": 1}, {"name": "failed1", "boardId": 2, "slot": 2})"));
    // The fault hits one call for one device: the object information of failed0. Discovery must
    // skip that controller, go on to failed1 in slot 2 and still report success.
    OstrelSim::Fault fault;
    fault.match.function = OstrelSim::Function::GetObjectInfo;
    fault.match.device = "failed0";
    fault.libraryStatus = OSTREL_STATUS_NO_DEVICE;
    OstrelSim::injectFault(fault);
    EXPECT_EQ(std::string(discoverFailed().GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_SUCCESS);
    const Core::DeviceList found = failedControllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(attribute(*found.begin(), ATTR_NAME_SLOT), "2");

    loadFleet(failedFleet(R"({"boardId": 1, "slot": 1})"));
    // Here the whole library is unready, not one device. The result is still success, with no
    // failed controller published.
    OstrelSim::setReady(false);
    EXPECT_EQ(std::string(discoverFailed().GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(failedControllers().empty());
}

} // namespace
