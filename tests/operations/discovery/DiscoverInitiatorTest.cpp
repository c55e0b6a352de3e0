/*
 * Checks how the initiators of a storage system are discovered through a chain of commands:
 * identify, the access list, the connection names, the logged-in list of each target, and the host
 * modes. A test builds the JSON of one box behind one adapter, discovers and reads that box, and
 * then runs the operation on it. The result is judged from the box's children and attributes and
 * from the simulator's request log, which shows the commands sent and the kind of key they
 * carried. The log is cleared once the box is ready, so it holds just the requests of the step
 * under test.
 */
#include "tests/support/AccessKeySetting.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/DiscoverArrayController.h"
#include "operations/discovery/DiscoverHostBusAdapter.h"
#include "operations/discovery/DiscoverInitiator.h"
#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/ProbeKey.h"
#include "operations/discovery/ReadArrayControllerInfo.h"
#include "operations/discovery/ReadStorageSystemInfo.h"
#include "operations/discovery/SchemaHooks.h"

#include "commands/ServerNameBuffer.h"
#include "module/DeviceFactory.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using OstrelSim::KeyCarried;

constexpr char hostA[] = "50014380029A1B21"; // hba0's port
// These four belong to no adapter of this server, so their initiators are expected as remote.
constexpr char hostB[] = "5001438000000B0B";
constexpr char hostC[] = "5001438000000C0C";
constexpr char hostD[] = "5001438000000D0D";
constexpr char hostE[] = "5001438000000E0E";

// box0 behind hba0 with one logical drive, so that its access list is read: an access-control
// controller with host modes unless another product is named. The further keys go to its
// controller, `hostAccess` among them.
std::string boxFleet(const std::string &boxKeys, const std::string &product = "QEV2410s",
                     const std::string &firmware = "0300")
{
    // `boxKeys` is pasted into the object of box0 after its logical drives, so it is either empty
    // or begins with a comma. The closing text ends box0, the remote devices, hba0, the adapter
    // list and the fleet.
    return R"({"hostBusAdapters": [{"name": "hba0", "wwnPort": "50014380029A1B21", "remoteDevices": [{"name": "box0",
           "productId": ")" +
           product + R"(", "chassisSerialNumber": "BOX1", "serialNumber": "BOXCTL1",
           "firmwareRevision": ")" +
           firmware + R"(",
           "hostModes": [{"number": 1, "name": "Standard"}, {"number": 2, "name": "Clustered"}],
           "logicalDrives": [{"number": 0, "blocks": 1000, "drives": [0, 1], "faultTolerance": 2}])" +
           boxKeys + "}]}]}";
}

// The box discovered with its controller and read, so that it knows its logical drives.
Core::DevicePtr discoverBox(const std::string &fleet)
{
    // Stays null when no box is found, so callers assert the pointer before they use it.
    Core::DevicePtr system = discoverStorageSystem(fleet);
    if (system.get() != nullptr)
        system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
    // Drops the requests of discovery and reading, which would otherwise be counted by aclKeys and
    // bmicOpcodesTo.
    OstrelSim::clearRequestLog();
    return system;
}

Core::OperationReturn discoverInitiators(const Core::DevicePtr &system)
{
    return system->Perform(Core::DeviceOperationPtr(new Operations::DiscoverInitiator()));
}

// The cast is not checked, so the device must really be a storage system, and the caller must hold
// it while using the reference.
Schema::StorageSystem &asSystem(const Core::DevicePtr &device)
{
    return static_cast<Schema::StorageSystem &>(*device);
}

// The access list the box keeps, as "number:id" in order.
std::vector<std::string> accessEntries(const Core::DevicePtr &system)
{
    std::vector<std::string> entries;
    for (const auto &entry : asSystem(system).GetNumberedNames())
        entries.push_back(std::to_string(entry.first) + ":" + entry.second.c_str());
    return entries;
}

// Keeps the order of the children, which lets tests check the order of creation as well as the
// ids. Children of other types are passed over.
std::vector<std::string> initiatorIds(const Core::DevicePtr &system)
{
    std::vector<std::string> ids;
    for (auto child = system->BeginChildren(); child != system->EndChildren(); ++child) {
        if (attribute(*child, ATTR_NAME_TYPE) == ATTR_VALUE_TYPE_INITIATOR)
            ids.push_back(attribute(*child, ATTR_NAME_INITIATOR_ID));
    }
    return ids;
}

// The keys that the REPORT ACL requests reaching box0 carried, one per transfer.
std::vector<KeyCarried> aclKeys()
{
    std::vector<KeyCarried> keys;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        // Opcode 0x86 is shared by several service actions and byte 1 tells them apart, with 0 for
        // REPORT ACL. The size is tested first so that a shorter command is not read past its end.
        if (entry.device == "box0" && entry.opcode == 0x86 && entry.cdb.size() > 1 && entry.cdb[1] == 0)
            keys.push_back(entry.key);
    }
    return keys;
}

// No request in the log holds a key's bytes.
bool logHoldsNoKey()
{
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        // The key occupies bytes 2 to 9 of this command. They must read as zero in the log, which
        // tells the kind of key through its own field instead.
        if (entry.opcode == 0x86 && entry.cdb.size() >= 10 &&
            std::vector<uint8_t>(entry.cdb.begin() + 2, entry.cdb.begin() + 10) != std::vector<uint8_t>(8, 0))
            return false;
    }
    return true;
}

TEST(DiscoverInitiator, ProbesTheAccessListThenReadsItWithTheAccessKeyElseTheEmptyKey)
{
    const std::string grants = R"("acl": [{"identifier": "5001438000000B0B", "logicalDrives": [0, 300]},
        {"identifier": "50014380029A1B21", "allDrives": true}])";
    // An entry pairs a logical drive number with a host, so the host granted drives 0 and 300
    // gives two entries. A grant of all drives is kept under the number 65535.
    const std::vector<std::string> entries = {std::string("0:") + hostB, std::string("300:") + hostB,
                                              std::string("65535:") + hostA};
    // `boxKeys` stops inside the hostAccess object; the loop appends the grants and the closing
    // brace.
    struct Case {
        const char *name;
        const char *boxKeys;
        const char *configuredKey;
        bool success;
        const char *state;
        std::vector<KeyCarried> keys;
        std::vector<std::string> entries;
    };
    // The first key is the probe key, logged as Other. A key that is taken appears twice and a
    // refused one once: a wrong access key gives Other for the probe, Other for the refusal, then
    // Empty twice. In the last case the first entry would be Device if the probe did not move away
    // from the access key.
    const Case cases[] = {
        {"access control off: the probe is answered",
         R"(, "deviceKey": "K3Y5ECRT", "hostAccess": {)",
         "K3Y5ECRT",
         true,
         ATTR_VALUE_KVZ_STATE_DISABLED,
         {KeyCarried::Other, KeyCarried::Other},
         {}},
        {"the access key taken",
         R"(, "deviceKey": "K3Y5ECRT", "hostAccess": {"accessControl": true, )",
         "K3Y5ECRT",
         true,
         ATTR_VALUE_KVZ_STATE_ENABLED,
         {KeyCarried::Other, KeyCarried::Device, KeyCarried::Device},
         entries},
        {"the access key refused, the empty key taken",
         R"(, "hostAccess": {"accessControl": true, )",
         "WRONGKEY",
         true,
         ATTR_VALUE_KVZ_STATE_ENABLED,
         {KeyCarried::Other, KeyCarried::Other, KeyCarried::Empty, KeyCarried::Empty},
         entries},
        {"no access key set",
         R"(, "hostAccess": {"accessControl": true, )",
         nullptr,
         true,
         ATTR_VALUE_KVZ_STATE_ENABLED,
         {KeyCarried::Other, KeyCarried::Empty, KeyCarried::Empty},
         entries},
        {"both keys refused",
         R"(, "deviceKey": "K3Y5ECRT", "hostAccess": {"accessControl": true, )",
         "WRONGKEY",
         false,
         ATTR_VALUE_KVZ_STATE_ENABLED,
         {KeyCarried::Other, KeyCarried::Other, KeyCarried::Empty},
         {}},
        {"an access key equal to the first probe key",
         R"(, "deviceKey": "KIVAPRB0", "hostAccess": {"accessControl": true, )",
         "KIVAPRB0",
         true,
         ATTR_VALUE_KVZ_STATE_ENABLED,
         {KeyCarried::Other, KeyCarried::Device, KeyCarried::Device},
         entries},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting setting(c.configuredKey);
        Core::DevicePtr system = discoverBox(boxFleet(c.boxKeys + grants + "}"));
        ASSERT_NE(system.get(), nullptr);
        // A leftover entry that no case expects back: it must be gone after a successful read,
        // with access control off, and after a failure.
        asSystem(system).AddNumberedName({7, "EARLIER"});

        const Core::OperationReturn result = discoverInitiators(system);

        EXPECT_EQ(result.IsSuccess(), c.success) << result.GetAttribute(ATTR_NAME_STATUS).c_str();
        EXPECT_EQ(attributeOrAbsent(system, ATTR_NAME_KVZ_STATE), c.state);
        EXPECT_EQ(aclKeys(), c.keys);
        EXPECT_EQ(accessEntries(system), c.entries);
        // Even with no access entries a successful run finds an initiator, this server's own port.
        EXPECT_EQ(initiatorIds(system).empty(), !c.success);
        EXPECT_TRUE(logHoldsNoKey());
    }
}

TEST(DiscoverInitiator, TheProbeKeyIsNeverTheAccessKey)
{
    // Only the first eight characters of a key count, so the longer text must be treated like
    // "KIVAPRB0". An empty access key must also give a probe key of full length.
    for (const char *key : {"", "KIVAPRB0", "KIVAPRB1", "KIVAPRB0 AND MORE", "SECRET12"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(Operations::ProbeKeyBeside(key), Common::string(key).substr(0, 8));
        EXPECT_EQ(Operations::ProbeKeyBeside(key).size(), 8);
    }
}

// An empty connectionName means that the attribute is there with no text. A missing attribute
// would read "(absent)".
struct Expected {
    const char *id;
    const char *connectionName;
    const char *location;
    const char *status;
    const char *hostMode;
};

void expectInitiators(const Core::DevicePtr &system, const std::vector<Expected> &expected)
{
    std::vector<std::string> ids;
    for (const Expected &e : expected)
        ids.push_back(e.id);
    // Comparing whole lists checks order, missing hosts and duplicates at once. The loop below
    // then looks at the attributes host by host.
    EXPECT_EQ(initiatorIds(system), ids);
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.id);
        Core::DevicePtr initiator = deviceWith(ATTR_VALUE_TYPE_INITIATOR, ATTR_NAME_INITIATOR_ID, e.id);
        // Leaves this helper only; the calling test goes on.
        ASSERT_NE(initiator.get(), nullptr);
        EXPECT_EQ(attributeOrAbsent(initiator, ATTR_NAME_CONNECTION_NAME), e.connectionName);
        EXPECT_EQ(attributeOrAbsent(initiator, ATTR_NAME_LOCATION), e.location);
        EXPECT_EQ(attributeOrAbsent(initiator, ATTR_NAME_STATUS), e.status);
        EXPECT_EQ(attributeOrAbsent(initiator, ATTR_NAME_HOST_MODE), e.hostMode);
    }
}

// Every source names some of the hosts: the access list, the connection names, the logged-in
// lists of both targets, this server's adapter and the host attributes.
const char everySource[] = R"(, "hostAccess": {"accessControl": true,
    "acl": [{"identifier": "50014380029A1B21", "allDrives": true}, {"identifier": "5001438000000B0B", "logicalDrives": [0]}],
    "serverNames": [{"name": "HOSTB", "identifier": "5001438000000B0B"}, {"name": "HOSTC", "identifier": "5001438000000C0C"}],
    "loggedIn": [{"target": 0, "identifier": "5001438000000C0C"}, {"target": 1, "identifier": "5001438000000D0D"},
                 {"target": 1, "identifier": "5001438000000B0B"}],
    "hostAttributes": [{"identifier": "5001438000000E0E", "hostMode": 9}, {"identifier": "5001438000000B0B", "hostMode": 2},
                       {"identifier": "0000000000000000", "hostMode": 1}]})";

TEST(DiscoverInitiator, CreatesEachHostOnceInTheOrderOfItsSources)
{
    // The access list brings A and B, the connection names add C, the logged-in lists add D and
    // the host attributes add E. B is named by four sources and must still appear once. The zero
    // identifier in the host attributes makes no initiator.
    Core::DevicePtr system = discoverBox(boxFleet(everySource));
    ASSERT_NE(system.get(), nullptr);

    const Core::OperationReturn result = discoverInitiators(system);

    EXPECT_TRUE(result.IsSuccess()) << result.GetAttribute(ATTR_NAME_STATUS).c_str();
    // B, C and D are logged in to a target and so are online; A and E are not. A is local because
    // it is hba0's port. Host mode 2 is named "Clustered" in the fleet, while E's mode 9 has no
    // name there and falls back to "Default", as do hosts without a mode.
    expectInitiators(system, {
                                 {hostA, "", ATTR_VALUE_LOCATION_LOCAL, ATTR_VALUE_STATUS_OFFLINE, "Default"},
                                 {hostB, "HOSTB", ATTR_VALUE_LOCATION_REMOTE, ATTR_VALUE_STATUS_ONLINE, "Clustered"},
                                 {hostC, "HOSTC", ATTR_VALUE_LOCATION_REMOTE, ATTR_VALUE_STATUS_ONLINE, "Default"},
                                 {hostD, "", ATTR_VALUE_LOCATION_REMOTE, ATTR_VALUE_STATUS_ONLINE, "Default"},
                                 {hostE, "", ATTR_VALUE_LOCATION_REMOTE, ATTR_VALUE_STATUS_OFFLINE, "Default"},
                             });
    // The child's id joins the chassis serial number of the box with the initiator's id. E comes
    // last because the host attributes are the last source.
    EXPECT_EQ(childIds(system).back(), std::string("SS:BOX1,I:") + hostE);

    // Found again, the same initiators stay, nothing doubles.
    discoverInitiators(system);
    EXPECT_EQ(initiatorIds(system), (std::vector<std::string>{hostA, hostB, hostC, hostD, hostE}));
}

TEST(DiscoverInitiator, WritesIdentifiersAsTextOnlyOnAParallelBusWithoutSASFeatures)
{
    const char *sources = R"(, "hostAccess": {"accessControl": true,
        "acl": [{"accessId": "ACCESSID", "allDrives": true}],
        "serverNames": [{"name": "TEXTHOST", "accessId": "TEXTID"}, {"name": "BINARY", "identifier": "5001438000000C0C"}]})";
    struct Case {
        const char *name;
        const char *busKeys;
        std::vector<std::string> ids;
    };
    // TEXTID is written as the hex of its bytes, 54 45 58 54 49 44, filled up with zeros to eight.
    // On parallel SCSI it stays text, and the binary identifier 50 01 43 80 00... is cut at its
    // first zero byte, leaving "P" and three more characters. The id from the access list is text
    // in each case, and this server's port appears on fibre alone.
    const Case cases[] = {
        {"fibre, with this server's port",
         R"(, "bus": "FIBRE", "sas": false)",
         {"ACCESSID", "5445585449440000", hostC, hostA}},
        {"SAS features", R"(, "bus": "SCSI", "sas": true)", {"ACCESSID", "5445585449440000", hostC}},
        {"parallel SCSI", R"(, "bus": "SCSI", "sas": false)", {"ACCESSID", "TEXTID", "P\x01\x43\x80"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr system = discoverBox(boxFleet(std::string(c.busKeys) + sources));
        ASSERT_NE(system.get(), nullptr);
        EXPECT_TRUE(discoverInitiators(system).IsSuccess());
        EXPECT_EQ(initiatorIds(system), c.ids);
    }
}

TEST(DiscoverInitiator, AnEmptyIdentifierEndsTheCreationOfInitiators)
{
    // The zero identifier stands between two usable ones. FIRST is created, but LATER is not,
    // because creation stops at the empty identifier instead of skipping it; the operation still
    // succeeds.
    Core::DevicePtr system = discoverBox(boxFleet(R"(, "bus": "SCSI", "sas": false, "hostAccess": {
        "serverNames": [{"name": "FIRST", "accessId": "FIRSTID"}, {"name": "NONE", "identifier": "0000000000000000"},
                        {"name": "LATER", "accessId": "LATERID"}]})"));
    ASSERT_NE(system.get(), nullptr);
    EXPECT_TRUE(discoverInitiators(system).IsSuccess());
    EXPECT_EQ(initiatorIds(system), (std::vector<std::string>{"FIRSTID"}));
}

// Makes a command to box0 end with check condition and the sense data for an invalid field in the
// command. The fault repeats without limit, so sending the command again does not get past it. A
// parameter narrows the match to one form of the command, such as the logged-in list of a single
// target.
OstrelSim::Fault failing(uint8_t opcode, std::optional<uint32_t> parameter = std::nullopt)
{
    OstrelSim::Fault fault;
    fault.match.device = "box0";
    fault.match.code = opcode;
    fault.match.parameter = parameter;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    fault.times = OstrelSim::kAlways;
    return fault;
}

TEST(DiscoverInitiator, AFailedCommandOfTheChainCreatesNoInitiator)
{
    struct Case {
        const char *name;
        OstrelSim::Fault fault;
        bool success;
        std::vector<uint8_t> bmicSent;
        std::vector<std::string> ids;
    };
    // A logged-in list that is read in full takes two requests, so two targets give 0xD8 four
    // times. The access list is not a BMIC command and does not show up here.
    const std::vector<uint8_t> everyBmic = {0x11, 0xD7, 0xD8, 0xD8, 0xD8, 0xD8};
    // The chain stops at the failing command, so no later opcode is sent, up to and including the
    // first logged-in list. A failure of the second list is tolerated: three 0xD8 requests are
    // seen, two for the first target and the failed one. Host D, which that list alone names, is
    // then missing, while B is still known from other sources.
    const Case cases[] = {
        {"identify", failing(0x11), false, {0x11}, {}},
        {"the access list", failing(0x86), false, {0x11}, {}},
        {"the connection names", failing(0xD7), false, {0x11, 0xD7}, {}},
        {"the first logged-in list", failing(0xD8, 0), false, {0x11, 0xD7, 0xD8}, {}},
        {"the second logged-in list",
         failing(0xD8, 0x01000000),
         true,
         {0x11, 0xD7, 0xD8, 0xD8, 0xD8},
         {hostA, hostB, hostC, hostE}},
        {"nothing", OstrelSim::Fault{}, true, everyBmic, {hostA, hostB, hostC, hostD, hostE}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr system = discoverBox(boxFleet(everySource));
        ASSERT_NE(system.get(), nullptr);
        // The last case carries a fault without a code, which stands for no fault and is not
        // injected.
        if (c.fault.match.code)
            OstrelSim::injectFault(c.fault);
        const Core::OperationReturn result = discoverInitiators(system);
        EXPECT_EQ(result.IsSuccess(), c.success);
        if (!c.success)
            EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(bmicOpcodesTo("box0"), c.bmicSent);
        EXPECT_EQ(initiatorIds(system), c.ids);
    }
}

TEST(DiscoverInitiator, AHostModeStepRefusedWithBothKeysFailsAndWithoutHostModesNoneIsPublished)
{
    struct Case {
        const char *name;
        const char *boxKeys;
        const char *product;
        const char *firmware;
        bool success;
        const char *hostMode;
    };
    // Access control is off in these fleets, so the access list is no obstacle and the host mode
    // step decides. With a device key that matches neither the configured nor the empty key, the
    // whole operation fails. The third product has no host modes: its initiator is created without
    // that attribute.
    const Case cases[] = {
        {"host modes refused with both keys", R"(, "deviceKey": "K3Y5ECRT")", "QEV2410s", "0300", false, "(none)"},
        {"host modes taken", "", "QEV2410s", "0300", true, "Clustered"},
        {"a controller without host modes", "", "QEV1240", "2.00", true, "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting setting("WRONGKEY");
        Core::DevicePtr system = discoverBox(boxFleet(std::string(c.boxKeys) + R"(, "hostAccess": {
            "serverNames": [{"name": "HOSTB", "identifier": "5001438000000B0B"}],
            "hostAttributes": [{"identifier": "5001438000000B0B", "hostMode": 2}]})",
                                                      c.product, c.firmware));
        ASSERT_NE(system.get(), nullptr);
        EXPECT_EQ(discoverInitiators(system).IsSuccess(), c.success);
        Core::DevicePtr initiator = deviceWith(ATTR_VALUE_TYPE_INITIATOR, ATTR_NAME_INITIATOR_ID, hostB);
        // Tells a missing initiator, "(none)", from one that exists without a host mode,
        // "(absent)".
        EXPECT_EQ(initiator.get() == nullptr ? "(none)" : attributeOrAbsent(initiator, ATTR_NAME_HOST_MODE),
                  c.hostMode);
    }
}

TEST(DiscoverInitiator, ReadsNoMoreConnectionNamesThanTheReplyHolds)
{
    Core::DevicePtr system = discoverBox(boxFleet(""));
    ASSERT_NE(system.get(), nullptr);
    // The count claims 65535 entries, but the buffer has room for maxServerNameEntries. The last
    // identifier byte runs from 1 upwards, so no two entries are merged as duplicates and none is
    // empty, which would end the creation early.
    ServerNameBuffer names{};
    names.wEntryCount = 0xFFFF;
    for (unsigned i = 0; i < maxServerNameEntries; ++i) {
        names.entries[i].sName[0] = 'H';
        names.entries[i].bIdentifier[0] = 0x50;
        names.entries[i].bIdentifier[7] = static_cast<uint8_t>(i + 1);
    }
    answerBmic("box0", 0xD7, names);

    EXPECT_TRUE(discoverInitiators(system).IsSuccess());
    // The 63 names and this server's adapter.
    EXPECT_EQ(initiatorIds(system).size(), maxServerNameEntries + 1);
}

TEST(DiscoverInitiator, IsOfferedOnConfiguredBoxesOfAccessControlControllersOnly)
{
    struct Case {
        const char *name;
        const char *product;
        bool dropDrives;
        const char *reason;
    };
    // A null reason means that the operation is offered.
    const Case cases[] = {
        {"an access-control controller", "QEV2410s", false, nullptr},
        {"no logical drive", "QEV2410s", true, ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
        {"an older controller", "U320/SATA TRAY 4", false, ATTR_VALUE_UNAVAILABLE_REASON_KVZ_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr system = discoverBox(boxFleet("", c.product));
        ASSERT_NE(system.get(), nullptr);
        if (c.dropDrives)
            system->SetAttribute(Core::Attribute(ATTR_NAME_LOGICAL_DRIVE_COUNT, "0"));
        // Plants a state from an earlier run. The filter must remove it whether or not it offers
        // the operation, as checked at the end of the loop.
        system->SetAttribute(Core::Attribute(ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_ENABLED));
        // Asks the filter alone, without performing the operation, so no initiator is discovered
        // here.
        const Core::FilterReturn answer = Operations::DiscoverInitiator().GetFilter()->Apply(system);
        EXPECT_EQ(answer.IsAvailable(), c.reason == nullptr);
        if (c.reason != nullptr)
            EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(), c.reason);
        EXPECT_FALSE(system->HasAttribute(ATTR_NAME_KVZ_STATE));
    }
}

} // namespace
