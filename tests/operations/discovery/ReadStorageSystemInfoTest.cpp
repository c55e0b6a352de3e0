/*
 * Covers the reading of a storage system's information and the host mode capability offered for
 * it, using one simulated box behind a host bus adapter. A test discovers the box from JSON, may
 * replace or fail single controller commands, then performs the read and checks the attributes,
 * the redundancy state and the order of the commands sent. Canned replies and failures are set
 * after discovery, so they are meant for the read itself. The commands run in a fixed order, and a
 * later step depends on the earlier ones only where a failure stops the run.
 */
#include "tests/support/CapabilityText.h"
#include "tests/support/AccessKeySetting.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/DiscoverArrayController.h"
#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/ReadArrayControllerInfo.h"
#include "operations/discovery/ReadStorageSystemInfo.h"
#include "operations/discovery/SchemaHooks.h"
#include "operations/discovery/switches/AccessKey.h"

#include "commands/payloads/ControllerParameters.h"
#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/RedundantControllerParameters.h"
#include "commands/payloads/SubsystemParameters.h"
#include "module/DeviceFactory.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

const char absent[] = "(absent)";

// One storage system, box0 behind hba0, with the further keys of its controller.
std::string boxWith(const std::string &keys)
{
    // The further keys follow a finished member, so they must start with a comma or be empty. The
    // product id is padded with blanks to 16 characters.
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
        "productId": "QEV2410s        ", "chassisSerialNumber": "BOX1", "serialNumber": "BOXCTL1", "firmwareRevision": "0300")" +
           keys + "}]}]}";
}

// The storage system discovered below the root with its controller.
Core::DevicePtr discoverBox(const std::string &keys)
{
    return discoverStorageSystem(boxWith(keys));
}

Core::OperationReturn readBox(const Core::DevicePtr &system)
{
    return system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
}

// A list attribute's elements joined by blanks, or "(absent)".
std::string listOrAbsent(const Core::DevicePtr &device, const char *name)
{
    // An attribute that is present but holds no elements gives an empty string, which keeps it
    // distinct from a missing one.
    if (!device->HasAttribute(name))
        return absent;
    std::string joined;
    for (const Core::AttributeValue &each : device->GetAttributeValue(name).asList())
        joined += (joined.empty() ? "" : " ") + std::string(each.toString().c_str());
    return joined;
}

// The cast isn't checked, so the device must be a storage system. The reference is to the device
// itself, so a change made through it is seen by the next read.
Schema::StorageSystem &asSystem(const Core::DevicePtr &device)
{
    return static_cast<Schema::StorageSystem &>(*device);
}

TEST(ReadStorageSystemInfo, CountsLogicalDrivesAndEveryDriveOnce)
{
    Core::DevicePtr system = discoverBox("");
    ASSERT_NE(system.get(), nullptr);
    _IDENTIFY_CONTROLLER identify = identifyReply("3.00");
    // A count of 300 doesn't fit in this byte, so it is set to its maximum 0xFF and the wide field
    // carries the number that must be published.
    identify.bConfiguredLogicalDrives = 0xFF;
    identify.wExtendedLogicalUnitCount = 300;
    // 0x03 sets bits 0 and 1 and 0x06 sets bits 1 and 2. Adding the two maps up would give 4
    // drives, but the drive of bit 1 is in both, so the union 0x07 gives 3.
    identify.pbBigDrivePresentMap[0] = 0x03;
    identify.pbBigExternalDriveMap[0] = 0x06;
    answerBmic("box0", 0x11, identify);

    const Core::OperationReturn result = readBox(system);
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_LOGICAL_DRIVE_COUNT), "300");
    EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_PHYSICAL_DRIVE_COUNT), "3");
    // The whole sequence is pinned, order included; the failure test below relies on the same
    // order for its shortened lists.
    EXPECT_EQ(bmicOpcodesTo("box0"), (std::vector<uint8_t>{0x11, 0xC1, 0x64, 0x70, 0x72, 0x82, 0x66}));
}

TEST(ReadStorageSystemInfo, NamesTheBoxByItsHardwareNameElseItsChassisSerialNumber)
{
    struct Case {
        const char *name;
        const char *keys;
        const char *boxName;
    };
    const Case cases[] = {
        {"a hardware name", R"(, "hardwareName": "RACK 7")", "RACK 7"},
        {"no hardware name", "", "BOX1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr system = discoverBox(c.keys);
        ASSERT_NE(system.get(), nullptr);
        readBox(system);
        EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_BOX_NAME), c.boxName);
    }
}

TEST(ReadStorageSystemInfo, PublishesTheRedundancyModeAndKeepsTheOwnershipOnlyWithASubmode)
{
    struct Case {
        const char *name;
        const char *keys;
        const char *mode;
        const char *submode;
        const char *supported;
        unsigned char flag;
    };
    const char *asymmetric = ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_ACTIVE;
    // Modes are bits. Supported 9 is 8 + 1, asymmetrical and active standby, and is listed with
    // the asymmetrical one first. Mode 24 is 8 + 16, and the asymmetrical bit decides the
    // published mode. The submode is implicit unless moreSlotFlags is 1, and it is absent when the
    // controller has no submodes or the mode isn't asymmetrical. Mode 4 has no name here, so
    // nothing is published for it, though the supported list still is.
    const Case cases[] = {
        {"asymmetric first among several bits",
         R"(, "redundancy": {"supportedModes": 9, "mode": 24, "lunOwnership": [0, 3]})", asymmetric,
         ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_IMPLICIT,
         "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ASYMMETRICAL_ACTIVE_ACTIVE "
         "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ACTIVE_STANDBY",
         1},
        {"an explicit submode",
         R"(, "redundancy": {"supportedModes": 8, "mode": 8, "moreSlotFlags": 1, "lunOwnership": [0, 3]})", asymmetric,
         ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_EXPLICIT,
         "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ASYMMETRICAL_ACTIVE_ACTIVE", 1},
        {"a controller without submodes",
         R"(, "raid": {"noActiveActiveSubmode": true}, "redundancy": {"supportedModes": 8, "mode": 8})", asymmetric,
         absent, "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ASYMMETRICAL_ACTIVE_ACTIVE", 0},
        {"a mode of no known bit", R"(, "redundancy": {"supportedModes": 2, "mode": 4})", absent, absent,
         "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_PRIMARY_SECONDARY", 0},
        {"no mode at all", R"(, "redundancy": {"mode": 0})", absent, absent, absent, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr system = discoverBox(c.keys);
        ASSERT_NE(system.get(), nullptr);
        // An earlier reading's ownership is dropped by every good redundancy sense.
        asSystem(system).SetRedundancy(1, Schema::StorageSystem::RedundancyMap(asSystem(system)));
        readBox(system);
        EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_REDUNDANCY_MODE), c.mode);
        EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE), c.submode);
        EXPECT_EQ(listOrAbsent(system, ATTR_NAME_REDUNDANCY_MODES_SUPPORTED), c.supported);
        // The flag was set to 1 before the read, so a 0 can only come from the read having cleared
        // it.
        EXPECT_EQ(asSystem(system).GetRedundancyFlag(), c.flag);
        // The ownership list names unit 3 in the two cases that end with a submode, so its bit
        // must be set exactly when the flag is 1.
        EXPECT_EQ(asSystem(system).GetRedundancyMap().IsSet(3), c.flag == 1);
        EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_MINIMUM_PERCENT_PROXIED_REQUESTS), absent);
    }
}

TEST(ReadStorageSystemInfo, PublishesANodeNameOnlyWhenItIsNotZero)
{
    Core::DevicePtr system = discoverBox(R"(, "nodeName": "50014380029A1B3F")");
    ASSERT_NE(system.get(), nullptr);
    readBox(system);
    EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_NODE_NAME), "50014380029A1B3F");

    // The box is read a second time with an all-zero reply. The name from the first read must
    // survive, so a zero name is neither published nor taken as a reason to remove the old one.
    _SUBSYSTEM_PARAMETERS zero{};
    answerBmic("box0", 0x66, zero);
    readBox(system);
    EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_NODE_NAME), "50014380029A1B3F");
}

TEST(ReadStorageSystemInfo, AFailedRunnerCommandSkipsTheLaterStepsAndAFailedProbeOnlyItsOwn)
{
    struct Case {
        const char *name;
        uint8_t failing;
        bool success;
        std::vector<uint8_t> sent;
        bool nodeName;
    };
    // The failing command itself is in each list, as it was sent. Identify, controller parameters
    // and redundancy end the run and the result, so 0x66, which brings the node name, is never
    // reached. A failed surface or MNP status leaves the sequence complete and the operation
    // successful.
    const Case cases[] = {
        {"identify", 0x11, false, {0x11}, false},
        {"controller parameters", 0x64, false, {0x11, 0xC1, 0x64}, false},
        {"redundancy", 0x82, false, {0x11, 0xC1, 0x64, 0x70, 0x72, 0x82}, false},
        {"surface status", 0x70, true, {0x11, 0xC1, 0x64, 0x70, 0x72, 0x82, 0x66}, true},
        {"MNP status", 0x72, true, {0x11, 0xC1, 0x64, 0x70, 0x72, 0x82, 0x66}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr system = discoverBox(R"(, "nodeName": "0000000000000001")");
        ASSERT_NE(system.get(), nullptr);
        // Removing the status that discovery may have left proves that the read publishes it, and
        // it does so even when the first command fails.
        system->RemoveAttribute(ATTR_NAME_STATUS);
        failBmic("box0", c.failing);
        const Core::OperationReturn result = readBox(system);
        EXPECT_EQ(result.IsSuccess(), c.success);
        EXPECT_EQ(bmicOpcodesTo("box0"), c.sent);
        EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
        EXPECT_EQ(system->HasAttribute(ATTR_NAME_NODE_NAME), c.nodeName);
    }
}

// Copies the command blocks out of the log, leaving out requests to other devices, so the test can
// count them and look into their bytes.
std::vector<std::vector<uint8_t>> hostModeRequests()
{
    std::vector<std::vector<uint8_t>> cdbs;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device == "box0" && entry.opcode == 0x86)
            cdbs.push_back(entry.cdb);
    }
    return cdbs;
}

TEST(ReadStorageSystemInfo, DescribesTheHostModesByNameWithTheLowestNumbersNameAsDefault)
{
    const char *modes = R"(, "hostModes": [{"number": 1, "name": "A"}, {"number": 2, "name": "B"},
        {"number": 3, "name": "A"}], "deviceKey": "K3Y5ECRT")";
    // Modes 1 and 3 share the name A, which is listed once, with the later number 3 and after B.
    // The star marks the default, which goes by name: the lowest number, 1, is called A, so the A
    // entry gets it although it shows 3.
    const std::string hostModeLine =
        "ATTR_NAME_HOST_MODE: B [ATTR_NAME_HOST_MODE_NUMBER: 2] A* [ATTR_NAME_HOST_MODE_NUMBER: 3]";
    struct Case {
        const char *name;
        const char *key;
        std::string expected;
        std::size_t requests;
    };
    // The right key settles it with one request. With a wrong key or with none, a second request
    // follows and the host mode line stays empty instead of the capability failing.
    const Case cases[] = {
        {"the configured key", "K3Y5ECRT", hostModeLine, 1},
        {"a wrong key, then none", "WRONGKEY", "ATTR_NAME_HOST_MODE:", 2},
        {"no key configured", nullptr, "ATTR_NAME_HOST_MODE:", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is made before discovery and lives to the end of the pass, so it covers both
        // the discovery and the capability call.
        AccessKeySetting setting(c.key);
        Core::DevicePtr system = discoverBox(modes);
        ASSERT_NE(system.get(), nullptr);
        Operations::ReadStorageSystemInfo read;
        const std::vector<std::string> lines = describeCapability(read.GetCapability(system));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.expected);
        const auto requests = hostModeRequests();
        EXPECT_EQ(requests.size(), c.requests);
        for (const auto &cdb : requests)
            EXPECT_EQ(std::vector<uint8_t>(cdb.begin() + 2, cdb.begin() + 10), std::vector<uint8_t>(8, 0));
    }
}

} // namespace
