/*
 * Performs the operations that set the boot controller, the first boot device and the split read
 * cache, and runs the discovery that flags a failed controller as the boot controller, all against
 * a simulated ROM. A test puts bytes into a ROM variable, performs an operation and compares the
 * status, the bytes left behind and the number of writes. The operations keep what they read of
 * the ROM between calls, so a test that changes a variable also has to drop those tables. The
 * recovery tests run an operation after a failed read and again from a clean start, and expect the
 * same outcome from both.
 */
#include "tests/operations/settings/BootScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/BootControllerAnswer.h"
#include "operations/settings/BootTablesReset.h"
#include "operations/settings/BootVocabulary.h"
#include "operations/settings/WriteSetBootController.h"
#include "operations/settings/SystemRomVariables.h"
#include "operations/settings/WriteSetBootDevice.h"
#include "operations/settings/WriteSetSplitReadCache.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/discovery/DiscoverFailedArrayController.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "platform/firmware/FirmwareControl.h"
#include "platform/firmware/IplImageBuilder.h"
#include "platform/health/HealthControl.h"
#include "schema/ModRoot.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace SettingsScene;
using namespace BootScene;

std::string reasonOf(const Core::FilterReturn &answer)
{
    return answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON);
}

void set(const Core::DevicePtr &device, const char *name, const std::optional<std::string> &value)
{
    // The old value goes first, so that nullopt leaves the attribute absent; this is how a case
    // takes away the slot or the PCI bus.
    device->RemoveAttribute(name);
    if (value)
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value->c_str()));
}

// The boot devices the description offers, in order, each "(current)" where marked.
std::vector<std::string> offeredBootDevices(const Core::CapabilityPtr &capability)
{
    std::vector<std::string> offered;
    // The first child of the capability is the operation's argument, and the children of that
    // argument are the values it may take. An operation without an argument offers nothing.
    if (capability->BeginChildren() == capability->EndChildren())
        return offered;
    const Core::CapabilityPtr argument = *capability->BeginChildren();
    // Repeated names are kept and nothing is sorted, so a test can see two devices of one type and
    // the place of each.
    for (auto instance = argument->BeginChildren(); instance != argument->EndChildren(); ++instance)
        offered.push_back(std::string((*instance)->GetAttribute(ATTR_NAME_BOOT_DEVICE_ORDER).c_str()) +
                          ((*instance)->HasAttributeValue(ATTR_NAME_CURRENT_VALUE, ATTR_VALUE_CURRENT_VALUE_TRUE)
                               ? " (current)"
                               : ""));
    return offered;
}

// The discovered ctl0, in slot 3, with the health driver present.
class BootOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        health::control::setPresent(true);
        DiscoveryScene::attachDiscovery();
        DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(R"(, "slot": 3)"));
        DiscoveryScene::reenumerate();
        controller_ = DiscoveryScene::firstController();
        // The fields of the record are taken from the discovered attributes instead of constants,
        // so that ours() builds the same bytes that the operation looks for in the table.
        slot_ = Common::toUInt8(controller_->GetAttribute(ATTR_NAME_SLOT));
        subsystemId_ = static_cast<std::uint32_t>(Common::toInt32(controller_->GetAttribute(ATTR_NAME_SUBSYSTEM_ID)));
        bus_ = Common::toUInt8(controller_->GetAttribute(ATTR_NAME_PCI_BUS));
        function_ = Common::toUInt8(controller_->GetAttribute(ATTR_NAME_PCI_FUNCTION));
    }

    static void romHolds(const char *name, const std::optional<Bytes> &value)
    {
        if (value)
            health::control::setVariable(name, *value);
        else
            health::control::removeVariable(name);
        // The tables are read once and then kept. Without dropping them here, the next operation
        // would still work on the bytes of the case before.
        Collection::UnloadBootTablesForTests();
    }

    // A record that the operation adds itself is expected with flag 1, one that the ROM already
    // held keeps its 0. A test can therefore tell from the bytes which of the two it finds.
    Bytes ours(std::uint8_t flag = 0) const { return record(subsystemId_, slot_, bus_, function_, flag); }

    Core::DevicePtr controller_;
    std::uint8_t slot_ = 0;
    std::uint32_t subsystemId_ = 0;
    std::uint8_t bus_ = 0;
    std::uint8_t function_ = 0;
};

TEST_F(BootOperationsTest, PutsTheControllerFirstInTheRomsOrder)
{
    const Bytes other = record(0x12345678, 1);
    // 32 records are as many as the table takes. Their ids run from 0x1000 to 0x101F and none is
    // the controller's own, so the operation would have to add a record and cannot.
    std::vector<Bytes> full;
    for (int i = 0; i < 32; ++i)
        full.push_back(record(0x1000 + i, 2));
    struct Case {
        const char *name;
        Bytes rom;
        bool withoutBus;
        bool refuseWrites;
        const char *status;
        Bytes after;
        std::uint32_t writes;
    };
    // The write counts show the steps. A controller that is in the table but not first costs one
    // write for the new order. An unknown one costs two: the first appends its record behind the
    // other, the second moves it to the front. A refused write is still counted, which is why the
    // last case expects 1 and an unchanged variable.
    const Case cases[] = {
        {"already first: nothing written", joined({ours(), other}), false, false, ATTR_VALUE_STATUS_SUCCESS,
         joined({ours(), other}), 0},
        {"moved to the front", joined({other, ours()}), false, false, ATTR_VALUE_STATUS_SUCCESS,
         joined({ours(), other}), 1},
        {"added, then moved", other, false, false, ATTR_VALUE_STATUS_SUCCESS, joined({ours(1), other}), 2},
        {"unknown to the ROM and without a PCI bus", other, true, false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
         other, 0},
        {"a full table takes no record", joined(full), false, false,
         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_ADD_FAILED, joined(full), 0},
        {"the ROM refuses the new order", joined({other, ours()}), false, true,
         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_SET_FAILED, joined({other, ours()}), 1},
    };
    // Kept before the loop, since a case may remove the attribute and the next one needs the real
    // bus again.
    const Common::string bus = controller_->GetAttribute(ATTR_NAME_PCI_BUS);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        romHolds("VZBORD", c.rom);
        // Set anew for each case, to true or false, so that a refusal does not carry over into the
        // next one.
        health::control::refuseWrites(c.refuseWrites);
        set(controller_, ATTR_NAME_PCI_BUS, c.withoutBus ? std::nullopt : std::optional<std::string>(bus.c_str()));
        // The counter runs on through all the cases, so each one is judged by the difference.
        const std::uint32_t writes = health::control::counts().writes;
        const Core::OperationReturn result =
            perform(controller_, Core::DeviceOperationPtr(new Operations::WriteSetBootController()), {});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(health::control::variable("VZBORD"), c.after);
        EXPECT_EQ(health::control::counts().writes - writes, c.writes);
    }
}

TEST_F(BootOperationsTest, OffersTheBootControllerOnlyForALocalControllerInAKnownSlot)
{
    struct Case {
        const char *name;
        std::optional<Bytes> rom;
        std::optional<std::string> location;
        std::optional<std::string> slot;
        const char *reason;
    };
    // Copied before the cases start to remove or replace the attribute.
    const std::string slot = controller_->GetAttribute(ATTR_NAME_SLOT).c_str();
    // A controller without a location counts as local, and only the remote value rules it out.
    // Each case after the second changes one thing against the first, so the reason it expects can
    // have no other cause.
    const Case cases[] = {
        {"local, in a slot", ours(), std::nullopt, slot, "available"},
        {"said to be local", ours(), ATTR_VALUE_LOCATION_LOCAL, slot, "available"},
        {"remote", ours(), ATTR_VALUE_LOCATION_REMOTE, slot, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"no slot", ours(), std::nullopt, std::nullopt, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"unknown slot", ours(), std::nullopt, ATTR_VALUE_SLOT_UNKNOWN, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"no order in the ROM", std::nullopt, std::nullopt, slot, ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_FOUND},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteSetBootController());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The variable is set and the tables are dropped before the filter is applied, because the
        // last case expects the filter to notice that the order is missing.
        romHolds("VZBORD", c.rom);
        set(controller_, ATTR_NAME_LOCATION, c.location);
        set(controller_, ATTR_NAME_SLOT, c.slot);
        EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(controller_)), c.reason);
    }
    set(controller_, ATTR_NAME_SLOT, ATTR_VALUE_SLOT_UNKNOWN);
    // Performing does not rely on the filter having been asked: it checks the slot itself and
    // names it as the bad argument. The last case left the ROM without an order, so the answer
    // also shows that the slot is checked before a missing order is reported.
    const Core::OperationReturn unknown = perform(controller_, operation, {});
    EXPECT_EQ(text(unknown, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
    EXPECT_EQ(text(unknown, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_SLOT);
}

TEST_F(BootOperationsTest, SetsTheFirstBootDeviceOnceTheExperimentalSwitchIsOn)
{
    // The variable below holds indexes into this table, so {2, 0, 1} means net, disk, cd. The
    // bytes 0xFF fill the places that are not in use.
    firmware::control::setLowMemoryImage(
        firmware::imageWithIplTable(0x4000, {{0x0102, "disk"}, {0x0003, "cd"}, {0x0080, "net"}}));
    romHolds("VZBIPL", Bytes{2, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const Core::DevicePtr root = DiscoveryScene::reenumerate();
    const Core::DeviceOperationPtr operation(new Operations::WriteSetBootDevice());
    // The same filter is asked on both sides of the switch with nothing else changed, so the
    // switch alone makes the difference.
    EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(root)), ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
    CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, true);
    EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(root)), "available");

    // The current device is the first in the ROM's order, index 2, and not the first in the IPL
    // table.
    EXPECT_EQ(offeredBootDevices(operation->GetCapability(root)),
              (std::vector<std::string>{std::string(ATTR_VALUE_BOOT_DEVICE_ORDER_PXE) + " (current)",
                                                 ATTR_VALUE_BOOT_DEVICE_ORDER_HD, ATTR_VALUE_BOOT_DEVICE_ORDER_CDROM}));

    // The operation has no default device: without the argument it answers that one is missing.
    EXPECT_EQ(text(perform(root, Core::DeviceOperationPtr(new Operations::WriteSetBootDevice()), {}), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_ARGUMENT_MISSING);
    const Core::OperationReturn result =
        perform(root, operation, {{ATTR_NAME_BOOT_DEVICE_ORDER, ATTR_VALUE_BOOT_DEVICE_ORDER_CDROM}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Index 1, the CD-ROM, moves to the front and the others keep their order: 2, 0, 1 becomes 1,
    // 2, 0. The filling stays as it was.
    EXPECT_EQ(health::control::variable("VZBIPL"),
              (Bytes{1, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(BootOperationsTest, OffersEveryBootDeviceOnceInBootOrderWhenTwoShareAType)
{
    // Entries 0 and 2 are both offered as hard disks although their type words differ, 0x0102 and
    // 0x0002. The list must not merge them, or the places after them would no longer match the
    // ROM's order.
    firmware::control::setLowMemoryImage(
        firmware::imageWithIplTable(0x4000, {{0x0102, "disk"}, {0x0080, "net"}, {0x0002, "second disk"}}));
    romHolds("VZBIPL", Bytes{0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const Core::DevicePtr root = DiscoveryScene::reenumerate();
    CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, true);

    const std::vector<std::string> offered = offeredBootDevices(Operations::WriteSetBootDevice().GetCapability(root));
    // The switch, the variable and the firmware image are not members of the fixture, so they are
    // put back by hand, before the check and after the list has been taken.
    CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, false);
    romHolds("VZBIPL", std::nullopt);
    firmware::control::reset();
    EXPECT_EQ(offered, (std::vector<std::string>{std::string(ATTR_VALUE_BOOT_DEVICE_ORDER_HD) + " (current)",
                                                 ATTR_VALUE_BOOT_DEVICE_ORDER_PXE, ATTR_VALUE_BOOT_DEVICE_ORDER_HD}));
}

// What a write left: its answer, the variable afterwards and the number of writes it took.
struct Written {
    std::string status;
    // Holds no value when the variable does not exist, which is different from an empty one.
    std::optional<Bytes> after;
    std::uint32_t writes = 0;
};

// Takes over the operation: the pointer is wrapped at once, so callers pass a new object and do
// not delete it.
Written performWriting(const Core::DevicePtr &device, Core::DeviceOperation *operation, const char *variable,
                       const Arguments &arguments = {})
{
    // Read before the operation runs, so that the difference below leaves out the writes of
    // earlier steps.
    const std::uint32_t writes = health::control::counts().writes;
    Written written;
    written.status = text(perform(device, Core::DeviceOperationPtr(operation), arguments), ATTR_NAME_STATUS);
    written.after = health::control::variable(variable);
    written.writes = health::control::counts().writes - writes;
    return written;
}

// The two arguments are the run after a failure and the run from a clean start. Equal results mean
// that the failure left nothing behind that changes a later call.
void expectSame(const Written &later, const Written &fresh)
{
    EXPECT_EQ(later.status, fresh.status);
    EXPECT_EQ(later.after, fresh.after);
    EXPECT_EQ(later.writes, fresh.writes);
}

// A read of the ROM's order that failed is no table: the set writes nothing and names the read,
// and the next set reads again and keeps the other controller's record as a clean run does.
TEST_F(BootOperationsTest, ASetAfterAFailedReadOfTheOrderWritesNothingAndTheNextOneKeepsEveryRecord)
{
    // The record of another controller is what is at stake: if a failed read passed for an empty
    // table, writing the controller's own record would wipe this one out.
    const Bytes other = record(0x12345678, 1);
    romHolds("VZBORD", other);
    health::control::failCalls(true);
    const Core::OperationReturn failed =
        perform(controller_, Core::DeviceOperationPtr(new Operations::WriteSetBootController()), {});
    // Calls work again before the variable is looked at and before the next set, which has to
    // succeed by reading anew.
    health::control::failCalls(false);
    EXPECT_EQ(text(failed, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(failed, ATTR_NAME_REFUSED_READ), "ROM variable VZBORD: read failed");
    EXPECT_EQ(health::control::variable("VZBORD"), other);
    // The total may be compared directly, as putting the bytes into the simulated ROM does not
    // count as a write.
    EXPECT_EQ(health::control::counts().writes, 0u);

    // The tables are deliberately not dropped before this set. Only so does it show that the
    // failed read was not kept as a result.
    const Written later = performWriting(controller_, new Operations::WriteSetBootController(), "VZBORD");
    // Restores the bytes that the set above changed and drops the tables, which makes the
    // following run the clean one.
    romHolds("VZBORD", other);
    const Written fresh = performWriting(controller_, new Operations::WriteSetBootController(), "VZBORD");
    expectSame(later, fresh);
    // Equality alone would also hold for two wrong runs, so the bytes are pinned down too: the
    // added record with flag 1 in front, the other one behind it.
    EXPECT_EQ(fresh.after, joined({ours(1), other}));
}

TEST_F(BootOperationsTest, ABootDeviceSetAfterAFailedReadWritesNothingAndTheNextOneSetsIt)
{
    const Bytes image = firmware::imageWithIplTable(0x4000, {{0x0102, "disk"}, {0x0003, "cd"}, {0x0080, "net"}});
    const Bytes order{2, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Arguments cdrom = {{ATTR_NAME_BOOT_DEVICE_ORDER, ATTR_VALUE_BOOT_DEVICE_ORDER_CDROM}};
    // The root is discovered while everything can still be read, so that the failures below meet
    // the operation and not the discovery.
    const Core::DevicePtr root = DiscoveryScene::reenumerate();
    struct Case {
        const char *name;
        bool failCalls;
        bool unreadableFirmware;
        const char *read;
    };
    // Setting a boot device needs two reads, the order from the ROM variable and the table that
    // its indexes point into. Each case lets one of them fail, and the answer has to name that
    // one.
    const Case cases[] = {
        {"the order", true, false, "ROM variable VZBIPL: read failed"},
        {"the IPL table", false, true, "ROM IPL table: read failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order is put in place before calls start to fail, and the tables are dropped so that
        // the operation really has to read.
        romHolds("VZBIPL", order);
        health::control::failCalls(c.failCalls);
        // Firmware memory that answers short cannot be read.
        firmware::control::setLowMemoryImage(c.unreadableFirmware ? Bytes(1000, 0) : image);
        const Core::OperationReturn failed =
            perform(root, Core::DeviceOperationPtr(new Operations::WriteSetBootDevice()), cdrom);
        health::control::failCalls(false);
        // Both sources are readable again from here on, whichever of them the case had broken.
        firmware::control::setLowMemoryImage(image);
        EXPECT_EQ(text(failed, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(failed, ATTR_NAME_REFUSED_READ), c.read);
        // An order written without a readable table would be built on unknown indexes, so the
        // variable must still hold the old bytes.
        EXPECT_EQ(health::control::variable("VZBIPL"), order);

        // Follows the failure without a reset, while the run after it starts with the order
        // restored and the tables dropped.
        const Written later = performWriting(root, new Operations::WriteSetBootDevice(), "VZBIPL", cdrom);
        romHolds("VZBIPL", order);
        const Written fresh = performWriting(root, new Operations::WriteSetBootDevice(), "VZBIPL", cdrom);
        expectSame(later, fresh);
        EXPECT_EQ(fresh.after, (Bytes{1, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF}));
    }
}

// A driver that could not be opened once is looked for again: the next boot controller, boot
// device and split read cache sets answer as in a process that found it at once.
TEST_F(BootOperationsTest, ADriverNotFoundOnceIsLookedForAgainByTheNextCall)
{
    firmware::control::setLowMemoryImage(
        firmware::imageWithIplTable(0x4000, {{0x0102, "disk"}, {0x0003, "cd"}, {0x0080, "net"}}));
    const Core::DevicePtr root = DiscoveryScene::reenumerate();
    // Puts the three variables back to their starting bytes and forgets the tables as well as the
    // outcome of the search for the driver. What follows then behaves as in a fresh process.
    const auto holdTheRom = [] {
        romHolds("VZBORD", record(0x12345678, 1));
        romHolds("VZBIPL", Bytes{2, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        romHolds("VZBRRAK", Bytes{0});
        Collection::ForgetSystemProbesForTests();
    };
    // The braces fix the order, as their entries are evaluated from left to right: boot
    // controller, boot device, split read cache. Both runs therefore make the same calls one after
    // the other and can be compared by index.
    const auto sets = [this, &root] {
        return std::vector<Written>{
            performWriting(controller_, new Operations::WriteSetBootController(), "VZBORD"),
            performWriting(root, new Operations::WriteSetBootDevice(), "VZBIPL",
                           {{ATTR_NAME_BOOT_DEVICE_ORDER, ATTR_VALUE_BOOT_DEVICE_ORDER_CDROM}}),
            performWriting(controller_, new Operations::WriteSetSplitReadCache(), "VZBRRAK",
                           {{ATTR_NAME_VZBRAK, ATTR_VALUE_VZBRAK_64MB}}),
        };
    };
    holdTheRom();
    health::control::setPresent(false);
    // This call makes the search fail and gives the code a chance to remember that. Without it the
    // run below would be a first search like any other.
    EXPECT_FALSE(Collection::IsHealthDriverPresent());
    health::control::setPresent(true);
    // Nothing is forgotten between the failed search and these sets, in contrast to the run after
    // it.
    const std::vector<Written> later = sets();
    holdTheRom();
    const std::vector<Written> fresh = sets();
    ASSERT_EQ(later.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(later[i], fresh[i]);
        // Makes sure that the runs do not agree merely because both failed.
        EXPECT_EQ(fresh[i].status, ATTR_VALUE_STATUS_SUCCESS);
    }
}

// The order is matched by subsystem id and slot together. 841289788 is 0x3225103C, so the first
// controller equals the first record; the second has the same id in another slot, and the third
// has the same slot with id 0x3225103D. Only the first may be flagged.
TEST(BootControllerDiscoveryTest, MarksTheFailedControllerFirstInTheRomsOrder)
{
    health::control::setPresent(true);
    health::control::setVariable("VZBORD", joined({record(0x3225103C, 4), record(0x3225103C, 5)}));
    // The answer has to be installed before the discovery is performed, since that is where the
    // flag is set.
    Operations::InstallBootControllerAnswer();
    DiscoveryScene::loadFleet(R"({"failedControllers": [{"boardId": 841289788, "slot": 4},
                                                        {"boardId": 841289788, "slot": 5},
                                                        {"boardId": 841289789, "slot": 4}]})");
    const Core::DevicePtr root = DiscoveryScene::reenumerate();
    root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverFailedArrayController()));
    std::vector<std::string> boot;
    for (const Core::DevicePtr &controller : DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER))
        boot.push_back(DiscoveryScene::attributeOrAbsent(controller, ATTR_NAME_IS_BOOT_CONTROLLER));
    EXPECT_EQ(boot, (std::vector<std::string>{ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE, ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE,
                                              ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE}));
}

// A failed read of the ROM's order marks no controller first for the discovery that met it, and
// the next discovery reads the order again.
TEST(BootControllerDiscoveryTest, TheDiscoveryAfterAFailedReadOfTheOrderFindsTheBootController)
{
    health::control::setPresent(true);
    health::control::setVariable("VZBORD", joined({record(0x3225103C, 4), record(0x3225103C, 5)}));
    Operations::InstallBootControllerAnswer();
    // Each call loads the fleet and enumerates again, so the flags come from new devices and not
    // from those of an earlier call.
    const auto bootFlags = [] {
        DiscoveryScene::loadFleet(R"({"failedControllers": [{"boardId": 841289788, "slot": 4},
                                                            {"boardId": 841289788, "slot": 5}]})");
        const Core::DevicePtr root = DiscoveryScene::reenumerate();
        root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverFailedArrayController()));
        std::vector<std::string> boot;
        for (const Core::DevicePtr &controller :
             DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER))
            boot.push_back(DiscoveryScene::attributeOrAbsent(controller, ATTR_NAME_IS_BOOT_CONTROLLER));
        return boot;
    };
    health::control::failCalls(true);
    const std::vector<std::string> unread = bootFlags();
    health::control::failCalls(false);
    // With the driver present but the read failing, the flag is there and says false; without a
    // driver it is absent, as the last test shows.
    EXPECT_EQ(unread, (std::vector<std::string>{ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE,
                                                ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE}));
    // Runs without dropping the tables, so it finds the boot controller only if the failed read
    // was not kept.
    const std::vector<std::string> later = bootFlags();
    // Gives the clean run that the result above is compared with.
    Collection::UnloadBootTablesForTests();
    EXPECT_EQ(later, bootFlags());
    EXPECT_EQ(later, (std::vector<std::string>{ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE,
                                               ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE}));
}

// The driver is not switched on here, so there is no order to ask. The attribute then has to be
// missing altogether, as a false would claim that the ROM had been consulted.
TEST(BootControllerDiscoveryTest, NamesNoBootControllerWithoutTheDriver)
{
    Operations::InstallBootControllerAnswer();
    DiscoveryScene::loadFleet(R"({"failedControllers": [{"boardId": 841289788, "slot": 0}]})");
    const Core::DevicePtr root = DiscoveryScene::reenumerate();
    root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverFailedArrayController()));
    const Core::DeviceList found = DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER);
    // The discovery must still find the controller; otherwise the missing attribute would prove
    // nothing, and the access below would go past an empty list.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(DiscoveryScene::attributeOrAbsent(*found.begin(), ATTR_NAME_IS_BOOT_CONTROLLER), "(absent)");
}

} // namespace
