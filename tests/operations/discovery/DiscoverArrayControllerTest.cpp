/*
 * Runs controller discovery against a simulated library and checks the devices, attributes and
 * status that come out of it. A test loads a fleet described in JSON, attaches the discovery and
 * reenumerates, which builds the device tree; many then perform an operation on the root to get
 * its result. Simulator faults, the capability flag and the discovery mask are shared state that
 * lasts beyond one case, so loops set them again on each pass. The cases separate controllers that
 * are left out quietly from those whose absence must be reported as a failure.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/boards/BoardIds.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "operations/discovery/switches/DiscoveryMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"

#include "core/DeviceOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

std::string decimal(uint32_t value)
{
    return std::to_string(value);
}

// Reenumerates first and then performs the operation on the new root, so with discovery attached
// the work is done a second time and the result returned is that of the second run. A fault meant
// to show in the result has to last through both.
Core::OperationReturn performOnRoot(const char *operation)
{
    Core::DevicePtr root = reenumerate();
    return root->Perform(root->GetOperation(operation));
}

// An operation reports its outcome as an attribute of its return value, not as an exception or a
// code.
std::string status(const Core::OperationReturn &result)
{
    return result.GetAttribute(ATTR_NAME_STATUS).c_str();
}

TEST(DiscoverArrayController, AddsEachNamedPciControllerWithItsLocationAndFirmware)
{
    // The serial number has leading blanks on purpose: the unique id below is built from the
    // trimmed text.
    loadFleet(R"({"libraryVersion": "8.60.2.0", "controllers": [
        {"name": "ctl0", "board": "KOLVISH", "pci": {"domain": 0, "bus": 3, "device": 1, "function": 2}, "slot": 1,
         "serialNumber": "  SIMCTL001", "firmwareRevision": "2.50", "bladeSlot": 7}]})");
    attachDiscovery();
    const Core::DevicePtr root = reenumerate();

    EXPECT_EQ(attribute(root, ATTR_NAME_OSTREL_VERSION), "8.60.2.0");
    const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    // Stops the test here if the count is wrong, because the next line dereferences the first
    // element.
    ASSERT_EQ(controllers.size(), 1u);
    const Core::DevicePtr controller = *controllers.begin();
    const struct {
        const char *name;
        std::string value;
    } expected[] = {
        {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001"},
        {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_KOLVISH},
        {ATTR_NAME_FIRMWARE_VERSION, "2.50"},
        {ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL},
        {ATTR_NAME_BUS_TYPE, ATTR_VALUE_BUS_TYPE_PCI},
        {ATTR_NAME_PCI_DOMAIN, "0"},
        {ATTR_NAME_PCI_BUS, "3"},
        {ATTR_NAME_PCI_DEVICE, "1"},
        {ATTR_NAME_PCI_FUNCTION, "2"},
        {ATTR_NAME_SLOT, "1"},
        {ATTR_NAME_BLADE_SLOT, "7"},
        {ATTR_NAME_SUBSYSTEM_ID, decimal(Boards::findBoardIdRow("KOLVISH")->boardIds()[0])},
    };
    // Names the attribute in the message, since the loop has no trace of its own to tell which row
    // failed.
    for (const auto &e : expected)
        EXPECT_EQ(attribute(controller, e.name), e.value) << e.name;
}

TEST(DiscoverArrayController, AsksForTheSerialNumbersAndTheIdentityBeforeTheFirmware)
{
    loadFleet(
        R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}}]})");
    attachDiscovery();
    const Core::DevicePtr root = reenumerate();
    // Reenumerating has already sent commands to the controller. Clearing the log leaves those of
    // the one discovery performed next.
    OstrelSim::clearRequestLog();
    root->Perform(root->GetOperation(OPERATION_DISCOVER_ARRAY_CONTROLLERS));
    // The enumerator's probe, then the identity key and limits, then the firmware read.
    EXPECT_EQ(bmicOpcodesTo("ctl0"), (std::vector<uint8_t>{0x64, 0x66, 0x11, 0x11}));
}

// Refusals by name, mask or bus are silent: the controller is missing and the discovery still
// succeeds. The case that fails opcode 0x64 also leaves the tree empty, but there the status must
// be a failure.
TEST(DiscoverArrayController, ControllersTheTablesTheMaskOrTheLibraryRefuseStayOut)
{
    struct Case {
        const char *name;
        const char *controller;
        bool genericFlag;
        const char *maskType;
        const char *maskedName;
        std::string codeName; // empty: not in the tree
        // Has a default so that the rows without a fault can leave it out.
        uint8_t failing = 0;  // a BMIC opcode the controller fails, 0 for none
    };
    const std::string unknownBoard = decimal(Boards::boardId(Boards::kServerLineVendorId, 0x0041));
    // The case table keeps pointers into this string, so it has to outlive the loop.
    const std::string unknown =
        R"({"name": "ctl0", "boardId": )" + unknownBoard + R"(, "pci": {"bus": 3, "device": 0, "function": 0}})";
    // A disabled mask without names refuses nothing, so it serves as the neutral setting. An
    // enabled mask admits just the names it lists, and a disabled one keeps out those it lists.
    // The EISA and SCSI rows use a board that is known, so the bus is the reason they stay out.
    const Case cases[] = {
        {"an unknown board", unknown.c_str(), false, ATTR_VALUE_MASK_TYPE_DISABLED, nullptr, ""},
        {"an unknown board with the generic flag", unknown.c_str(), true, ATTR_VALUE_MASK_TYPE_DISABLED, nullptr,
         ATTR_VALUE_CONTROLLER_NAME_GENERIC},
        {"a name the enabled mask does not list",
         R"({"name": "ctl0", "board": "VEXMOR", "pci": {"bus": 3, "device": 0, "function": 0}})", false,
         ATTR_VALUE_MASK_TYPE_ENABLED, ATTR_VALUE_CONTROLLER_NAME_ZIBBET, ""},
        {"a name the enabled mask lists",
         R"({"name": "ctl0", "board": "ZIBBET", "pci": {"bus": 3, "device": 0, "function": 0}})", false,
         ATTR_VALUE_MASK_TYPE_ENABLED, ATTR_VALUE_CONTROLLER_NAME_ZIBBET, ATTR_VALUE_CONTROLLER_NAME_ZIBBET},
        {"a name the disabled mask lists",
         R"({"name": "ctl0", "board": "ZIBBET", "pci": {"bus": 3, "device": 0, "function": 0}})", false,
         ATTR_VALUE_MASK_TYPE_DISABLED, ATTR_VALUE_CONTROLLER_NAME_ZIBBET, ""},
        {"a controller on the EISA bus", R"({"name": "ctl0", "board": "VEXMOR", "bus": "EISA"})", false,
         ATTR_VALUE_MASK_TYPE_DISABLED, nullptr, ""},
        {"a controller on the SCSI bus", R"({"name": "ctl0", "board": "VEXMOR", "bus": "SCSI"})", false,
         ATTR_VALUE_MASK_TYPE_DISABLED, nullptr, ""},
        {"a controller that fails its parameters",
         R"({"name": "ctl0", "board": "VEXMOR", "pci": {"bus": 3, "device": 0, "function": 0}})", true,
         ATTR_VALUE_MASK_TYPE_DISABLED, nullptr, "", 0x64},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(std::string(R"({"controllers": [)") + c.controller + "]}");
        // Flag and mask are set on each pass, since they would otherwise carry over from the case
        // before. The mask is replaced before the name is added, so that the name lands in the new
        // one.
        CapabilityMask::Set(CapabilityMask::GENERIC_CONTROLLER, c.genericFlag);
        DiscoveryMask::Replace(c.maskType);
        if (c.maskedName != nullptr)
            DiscoveryMask::AddControllerName(c.maskedName);
        if (c.failing != 0)
            failBmic("ctl0", c.failing);

        // A controller that could not be read may be one of ours: its absence is reported.
        EXPECT_EQ(status(performOnRoot(OPERATION_DISCOVER_ARRAY_CONTROLLERS)),
                  c.failing != 0 ? ATTR_VALUE_STATUS_FAILURE : ATTR_VALUE_STATUS_SUCCESS);
        const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        // The tree must be empty, or hold exactly the one controller, before its name is read.
        ASSERT_EQ(controllers.size(), c.codeName.empty() ? 0u : 1u);
        if (!c.codeName.empty()) {
            EXPECT_EQ(attribute(*controllers.begin(), ATTR_NAME_CONTROLLER_NAME), c.codeName);
        }
    }
}

// A library that is not ready, or a controller it cannot list or describe, is not a machine without
// controllers: the discovery fails and says what it could not read. Adapters lead to no update and
// keep the empty discovery.
TEST(DiscoverArrayController, ControllersTheLibraryCannotListOrDescribeFailTheDiscovery)
{
    struct Case {
        const char *name;
        OstrelSim::Fault fault; // none when the library is not ready
        const char *reason;
    };
    // Builds a fault that matches one library function, one device and one information code, so
    // the other calls work normally and the reported reason can be traced to a single failure.
    auto failing = [](OstrelSim::Function function, const char *device, uint32_t code) {
        OstrelSim::Fault fault;
        fault.match.function = function;
        fault.match.device = device;
        fault.match.code = code;
        fault.libraryStatus = 0x80000004;
        // The call is made during the reenumeration and again in the operation whose result is
        // checked, so a fault that wore off after one use could miss the second.
        fault.times = OstrelSim::kAlways;
        return fault;
    };
    const Case cases[] = {
        {"a library that is not ready", {}, ATTR_VALUE_OPERATION_FAILURE_REASON_LIBRARY_NOT_READY},
        {"an enumeration index that answers an error",
         failing(OstrelSim::Function::EnumObject, OstrelSim::kArrayControllersName, OSTREL_CLASS_MEMBER),
         ATTR_VALUE_OPERATION_FAILURE_REASON_CONTROLLER_NOT_LISTED},
        {"a host record that cannot be read",
         failing(OstrelSim::Function::GetObjectInfo, "ctl0", OSTREL_INFO_HOST_DEVICE),
         ATTR_VALUE_OPERATION_FAILURE_REASON_CONTROLLER_HOST_INFO_NOT_READ},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(
            R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}}]})");
        OstrelSim::clearFaults();
        // A status of 0 marks the row without a fault, the one for the library that is not ready.
        // In the other rows the library has to be ready, or the first reason would hide theirs.
        OstrelSim::setReady(c.fault.libraryStatus != 0);
        if (c.fault.libraryStatus != 0)
            OstrelSim::injectFault(c.fault);

        const Core::OperationReturn controllers = performOnRoot(OPERATION_DISCOVER_ARRAY_CONTROLLERS);
        EXPECT_EQ(status(controllers), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_STREQ(controllers.GetAttribute(ATTR_NAME_OPERATION_FAILURE_REASON).c_str(), c.reason);
        EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).empty());
        // Run under the same fault, which shows that the failure belongs to the controller
        // discovery alone.
        EXPECT_EQ(status(performOnRoot(OPERATION_DISCOVER_HOST_BUS_ADAPTERS)), ATTR_VALUE_STATUS_SUCCESS);
    }
    // Gives the simulator back in working order, since its faults and its readiness outlast this
    // test.
    OstrelSim::clearFaults();
    OstrelSim::setReady(true);
}

// The first command, 0x64, acts as a probe. A controller that fails it gets no device and is not
// sent the later 0x11, and the healthy controller next to it is still found.
TEST(DiscoverArrayController, AControllerThatDoesNotAnswerItsParametersIsNotSeen)
{
    loadFleet(R"({"controllers": [{"name": "ctl0", "board": "VEXMOR", "pci": {"bus": 3, "device": 0, "function": 0}},
                                  {"name": "ctl1", "board": "VEXMOR", "pci": {"bus": 4, "device": 0, "function": 0},
                                   "serialNumber": "SEEN"}]})");
    failBmic("ctl0", 0x64);
    attachDiscovery();
    reenumerate();
    const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(attribute(*controllers.begin(), ATTR_NAME_UNIQUE_ID), "AC:SEEN");
    EXPECT_FALSE(sentTo("ctl0", 0x11));
}

TEST(DiscoverArrayController, BlankSerialNumbersLeaveTheLocationAsIdentity)
{
    struct Case {
        const char *name;
        const char *controller;
        std::string uniqueId;
        std::string slot;
    };
    // None of these fleets gives a serial number, so the identity falls back to the slot and then
    // to the PCI location. The "b" of the suffix board shows in both the unique id and the slot
    // attribute, but not when the slot is unknown. A domain left out of the JSON comes through as
    // 0, as in "AC:0_4_0_0".
    const Case cases[] = {
        {"slot", R"({"board": "VEXMOR", "pci": {"bus": 3, "device": 0, "function": 0}, "slot": 5})", "AC:slot_5", "5"},
        {"slot of the suffix board",
         R"({"board": "DRAVITH", "pci": {"bus": 3, "device": 0, "function": 0}, "slot": 5})", "AC:slot_5b", "5b"},
        {"PCI location", R"({"board": "VEXMOR", "pci": {"bus": 4, "device": 0, "function": 0}})", "AC:0_4_0_0",
         ATTR_VALUE_SLOT_UNKNOWN},
        {"unknown slot of the suffix board", R"({"board": "DRAVITH", "pci": {"bus": 4, "device": 0, "function": 0}})",
         "AC:0_4_0_0", ATTR_VALUE_SLOT_UNKNOWN},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(std::string(R"({"controllers": [)") + c.controller + "]}");
        reenumerate();
        const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        ASSERT_EQ(controllers.size(), 1u);
        EXPECT_EQ(attribute(*controllers.begin(), ATTR_NAME_UNIQUE_ID), c.uniqueId);
        EXPECT_EQ(attribute(*controllers.begin(), ATTR_NAME_SLOT), c.slot);
    }
}

TEST(DiscoverArrayController, QevMovrickRevisionsReadAsVersions)
{
    struct Case {
        const char *board;
        const char *revision;
        std::string version;
    };
    // Four digits are split after the second and a leading zero is dropped: "0150" becomes 1.50
    // and "1234" becomes 12.34. A revision that starts with a blank is passed on untouched, and so
    // is that of a board outside the family, even if it is four digits.
    const Case cases[] = {
        {"MORVANE", "0150", "1.50"}, {"MORVANE", "1234", "12.34"}, {"MORVANE", " 150", " 150"},
        {"VEXMOR", "0150", "0150"},  {"VEXMOR", "5.12", "5.12"},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.board) + " " + c.revision);
        loadFleet(std::string(R"({"controllers": [{"board": ")") + c.board + R"(", "firmwareRevision": ")" +
                  c.revision + R"(", "pci": {"bus": 3, "device": 0, "function": 0}}]})");
        reenumerate();
        const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        ASSERT_EQ(controllers.size(), 1u);
        EXPECT_EQ(attribute(*controllers.begin(), ATTR_NAME_FIRMWARE_VERSION), c.version);
    }
}

TEST(DiscoverArrayController, AFailedFirmwareReadOfAnyControllerFailsTheDiscovery)
{
    attachDiscovery();
    // Each controller fails in turn. With ctl0 failing, the good read of ctl1 comes afterwards and
    // must not overwrite the failure.
    for (const char *failing : {"ctl0", "ctl1"}) {
        SCOPED_TRACE(failing);
        loadFleet(R"({"controllers": [
            {"name": "ctl0", "board": "VEXMOR", "serialNumber": "A", "pci": {"bus": 3, "device": 0, "function": 0}},
            {"name": "ctl1", "board": "VEXMOR", "serialNumber": "B", "pci": {"bus": 4, "device": 0, "function": 0}}]})");
        // Removes the fault of the previous pass, so that exactly one controller fails.
        OstrelSim::clearFaults();
        failBmic(failing, 0x11);
        const Core::OperationReturn result = performOnRoot(OPERATION_DISCOVER_ARRAY_CONTROLLERS);

        const bool lastFails = std::string(failing) == "ctl1";
        // A later controller read well does not hide an earlier one's failure.
        EXPECT_EQ(status(result), ATTR_VALUE_STATUS_FAILURE);
        // The details of the failed command have to travel up into the result of the whole
        // discovery.
        EXPECT_TRUE(result.HasAttribute(ATTR_NAME_SCSI_SENSE_KEY));
        const Core::DevicePtr failed =
            deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, lastFails ? "AC:B" : "AC:A");
        // The controller stays in the tree, because its identity was established before the
        // firmware read; it merely lacks the version.
        ASSERT_TRUE(failed.get() != nullptr);
        EXPECT_FALSE(failed->HasAttribute(ATTR_NAME_FIRMWARE_VERSION));
    }
}

TEST(DiscoverArrayController, AgainFindsTheSameDevicesAndDeletesARemovedOne)
{
    loadFleet(R"({"controllers": [
        {"name": "ctl0", "board": "KOLVISH", "serialNumber": "A", "pci": {"bus": 3, "device": 0, "function": 0}},
        {"name": "ctl1", "board": "VEXMOR", "serialNumber": "B", "pci": {"bus": 4, "device": 0, "function": 0}}]})");
    attachDiscovery();
    reenumerate();
    const Core::DevicePtr first = deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:A");
    const Core::DevicePtr second = deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:B");
    ASSERT_TRUE(first.get() != nullptr && second.get() != nullptr);

    reenumerate();
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).size(), 2u);
    // Compares with the pointers taken earlier and not just by unique id, since callers may hold a
    // device across discoveries and must go on holding the current one.
    EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:A") == first);
    EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:B") == second);

    // Takes the controller away in the simulator; the tree does not change until the next
    // reenumeration.
    ASSERT_TRUE(OstrelSim::setAttached("ctl1", false));
    reenumerate();
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).size(), 1u);
    EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:A") == first);
    // The pointer taken earlier still refers to the removed device. Operations on it must answer
    // that it is deleted instead of reaching for a controller that has gone.
    const Core::OperationReturn onRemoved = second->Perform(second->GetOperation(OPERATION_READ_ARRAY_CONTROLLER_INFO));
    EXPECT_EQ(status(onRemoved), ATTR_VALUE_STATUS_DEVICE_DELETED);
}

} // namespace
