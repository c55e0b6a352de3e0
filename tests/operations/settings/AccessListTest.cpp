/*
 * Tests changes to the list of hosts that may reach each logical drive, and the switch that turns
 * this access control on or off. Each case discovers a simulated storage system from JSON,
 * performs one of the two operations and compares what the controller received. sentPages turns
 * the bytes of the last list sent into short texts, and keysOf shows which key each command
 * carried. Discovery must come before an argument is built, because grant and revoke look up the
 * initiator's unique id among the discovered devices. Cases discover again so that one change does
 * not carry over into the next.
 */
#include "tests/operations/settings/HostAccessScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/AccessKeySetting.h"

#include "operations/settings/WriteManageKVZACL.h"
#include "operations/settings/WriteManageKVZState.h"

#include "operations/common/InitiatorVocabulary.h"

#include "core/Vocabulary.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"
#include "transport/KVZ2ManageACL.h"
#include "transport/KVZ2ReportACL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace HostAccessScene;
using Core::DeviceOperation;
using OstrelSim::KeyCarried;

// hostB holds LUN 0, hostC every LUN; hostA (logged in) is named but holds nothing.
const std::string kGrants = R"({"accessControl": true,
    "acl": [{"identifier": "5001438000000B0B", "logicalDrives": [0]}, {"identifier": "5001438000000C0C", "allDrives": true}],
    "serverNames": [{"name": "A", "identifier": "50014380029A1B21"}, {"name": "B", "identifier": "5001438000000B0B"},
                    {"name": "C", "identifier": "5001438000000C0C"}],
    "loggedIn": [{"identifier": "50014380029A1B21"}]})";

// Two uppercase digits a byte, leading zero kept, so eight bytes give the 16 digits used for
// identifiers in the JSON: 0x0B becomes 0B.
std::string hex(const uint8_t *bytes, std::size_t count)
{
    std::string text;
    // Two digits and the terminating null that snprintf writes.
    char digits[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

// The pages of the last MANAGE ACL box0 took, one text each: "FC|SAS id" or "TEXT id", then
// "all" or the LUNs; "(none sent)" when none came.
std::vector<std::string> sentPages()
{
    const std::vector<uint8_t> list = lastAccessControlOut(0);
    if (list.empty())
        return {"(none sent)"};
    std::vector<std::string> pages;
    // The pages start after a header of 28 bytes, whose last byte is the low byte of the
    // generation.
    std::size_t at = 28;
    // The fixed part of a page takes 32 bytes; a shorter rest is not read as a page.
    while (at + 32 <= list.size()) {
        const uint8_t *page = list.data() + at;
        // Bytes 2 and 3 hold the length, high byte first, without the first four bytes of the
        // page. A stored 68 makes a page of 72 bytes.
        const std::size_t length = 4 + (page[2] << 8 | page[3]);
        std::string text;
        // Type 1 is a binary id: protocol 6 has its eight bytes at offset 12, otherwise they are
        // at 16. Any other type is read as text up to its null.
        if (page[5] == 1)
            text = (page[8] == 6 ? "SAS " + hex(page + 12, 8) : "FC " + hex(page + 16, 8));
        else
            text = "TEXT " + std::string(reinterpret_cast<const char *>(page + 8));
        if (page[0] == 1)
            text += " all";
        // LUN entries of 20 bytes follow the fixed part: a page of 72 bytes has them at 32 and 52.
        // The top two bits of the first LUN byte are masked off, so 0x41 0x02 gives 1 * 256 + 2 =
        // 258. A page of just 32 bytes adds no LUN, which is how an emptied entry appears.
        for (std::size_t lun = 32; lun + 20 <= length; lun += 20)
            text += " " + std::to_string((page[lun + 4] & 0x3F) << 8 | page[lun + 5]);
        pages.push_back(text);
        at += length;
    }
    return pages;
}

// An id that was not discovered yields a text that is no unique id, so the case shows a wrong
// result instead of dereferencing null.
std::string uniqueIdOf(const char *id)
{
    const Core::DevicePtr found = initiator(id);
    return found.get() != nullptr ? SettingsScene::text(*found, ATTR_NAME_UNIQUE_ID) : std::string("(no initiator)");
}

Argument grant(const char *id)
{
    return {DeviceOperation::ACTION_ADD, ATTR_NAME_UNIQUE_ID, uniqueIdOf(id)};
}

Argument revoke(const char *id)
{
    return {DeviceOperation::ACTION_REMOVE, ATTR_NAME_UNIQUE_ID, uniqueIdOf(id)};
}

Core::OperationReturn manageAcl(const Core::DevicePtr &device, const std::vector<Argument> &arguments)
{
    return perform(device, Core::DeviceOperationPtr(new Operations::WriteManageKVZACL()), arguments);
}

// Keeps the order of the log, so a retry with another key shows up as an entry of its own.
std::vector<KeyCarried> keysOf(uint8_t opcode, int serviceAction)
{
    std::vector<KeyCarried> keys;
    for (const OstrelSim::LogEntry &entry : requestsTo(opcode, serviceAction))
        keys.push_back(entry.key);
    return keys;
}

// -1 runs on the storage system (every LUN), else on that logical drive.
TEST(ManageAccessList, SendsOnlyTheEntriesItChanges)
{
    struct Case {
        const char *name;
        int drive;
        std::vector<const char *> grants;
        std::vector<const char *> revokes;
        // A page carries the whole resulting list of its host, not the difference. hostB holds LUN
        // 0, so granting LUN 1 sends 0 and 1.
        std::vector<std::string> sent;
    };
    // Cases that send nothing still have to answer success. That includes revoking one LUN from
    // hostC, whose entry for all LUNs stays as it is.
    const Case cases[] = {
        {"a LUN added to a list", 1, {hostB}, {}, {"FC 5001438000000B0B 0 1"}},
        {"a LUN the list holds: nothing sent", 0, {hostB}, {}, {"(none sent)"}},
        {"every LUN replaces the list", -1, {hostB}, {}, {"FC 5001438000000B0B all"}},
        {"a LUN revoked leaves an empty list", 0, {}, {hostB}, {"FC 5001438000000B0B"}},
        {"one LUN revoked from an all-LUNs entry: nothing", 0, {}, {hostC}, {"(none sent)"}},
        {"every LUN revoked", -1, {}, {hostC}, {"FC 5001438000000C0C"}},
        {"a host not listed gets a new entry", 1, {hostA}, {}, {"FC 50014380029A1B21 1"}},
        {"a revoke of a host not listed: nothing", 1, {}, {hostA}, {"(none sent)"}},
        {"reported entries first, in their order",
         0,
         {hostA},
         {hostB},
         {"FC 5001438000000B0B", "FC 50014380029A1B21 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting noKey(nullptr);
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kGrants));
        ASSERT_NE(system.get(), nullptr);
        // Drive numbers serve as LUNs here: the operation run on logical drive 1 changes LUN 1 of
        // the host's entry.
        const Core::DevicePtr device = c.drive < 0 ? system : logicalDrive(static_cast<unsigned>(c.drive));
        ASSERT_NE(device.get(), nullptr);
        std::vector<Argument> arguments;
        for (const char *id : c.revokes)
            arguments.push_back(revoke(id));
        for (const char *id : c.grants)
            arguments.push_back(grant(id));

        const Core::OperationReturn result = manageAcl(device, arguments);

        EXPECT_EQ(SettingsScene::text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(sentPages(), c.sent);
    }
}

TEST(ManageAccessList, ANewEntryTakesTheFormOfTheStorageSystem)
{
    // The first two cases use the same identifier, so the difference in what is sent comes from
    // the bus alone.
    struct Case {
        const char *name;
        Bus bus;
        std::string serverNames;
        std::string initiatorId;
        std::string sent;
    };
    const Case cases[] = {
        {"Fibre Channel: protocol 0", Bus::Fibre, R"([{"name": "N", "identifier": "5001438000000B0B"}])", hostB,
         "FC 5001438000000B0B 1"},
        {"SAS features: protocol 6", Bus::Sas, R"([{"name": "N", "identifier": "5001438000000B0B"}])", hostB,
         "SAS 5001438000000B0B 1"},
        {"neither: a text entry", Bus::Text, R"([{"name": "N", "accessId": "HOSTSEVEN"}])", "HOSTSEVEN",
         "TEXT HOSTSEVEN 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting noKey(nullptr);
        // No entries are configured, so the page that is sent has to be a new one.
        const Core::DevicePtr system =
            discover(boxFleet(c.bus, R"({"accessControl": true, "serverNames": )" + c.serverNames + "}"));
        ASSERT_NE(system.get(), nullptr);

        const Core::OperationReturn result = manageAcl(logicalDrive(1), {grant(c.initiatorId.c_str())});

        EXPECT_TRUE(result.IsSuccess());
        EXPECT_EQ(sentPages(), std::vector<std::string>{c.sent});
    }
}

TEST(ManageAccessList, ChangesFollowEachOtherOnTheReportedGeneration)
{
    AccessKeySetting noKey(nullptr);
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kGrants));
    ASSERT_NE(system.get(), nullptr);

    EXPECT_TRUE(manageAcl(logicalDrive(1), {grant(hostA)}).IsSuccess());
    // The second grant goes to another drive for the same host. Its page must hold LUN 1 from the
    // first grant too, which works only if the operation reads the list again.
    EXPECT_TRUE(manageAcl(logicalDrive(0), {grant(hostA)}).IsSuccess());

    EXPECT_EQ(sentPages(), std::vector<std::string>{"FC 50014380029A1B21 0 1"});
    const std::vector<uint8_t> list = lastAccessControlOut(0);
    // Guards the read of byte 27, the last one of the header.
    ASSERT_GE(list.size(), 28u);
    EXPECT_EQ(list[27], 1) << "the generation of the second report";
}

// A change made on an older report than the controller's last change is refused.
TEST(ManageAccessList, TheControllerRefusesAChangeOnAStaleGeneration)
{
    AccessKeySetting noKey(nullptr);
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kGrants));
    ASSERT_NE(system.get(), nullptr);
    auto &box = static_cast<Schema::StorageSystem &>(*system);
    Common::list<AclEntry> entries;
    uint32_t generation = 0;
    // Taken before the change below, so this generation is out of date by the time it is used.
    ASSERT_TRUE(KVZ2ReportACL(entries, generation).execute(box));
    ASSERT_TRUE(manageAcl(logicalDrive(1), {grant(hostA)}).IsSuccess());

    EXPECT_FALSE(KVZ2ManageACL(entries, "", generation).execute(box));
    // Being taken at generation + 1 shows that the one successful change raised the number by one
    // and that the refused attempt did not raise it again.
    EXPECT_TRUE(KVZ2ManageACL(entries, "", generation + 1).execute(box));
}

TEST(ManageAccessList, AnUnknownInitiatorFailsAndTheOthersAreStillSent)
{
    AccessKeySetting noKey(nullptr);
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kGrants));
    ASSERT_NE(system.get(), nullptr);

    // The unknown id comes first, so hostA's page shows that the operation goes on after a failed
    // argument. It runs on the storage system, hence all LUNs.
    const Core::OperationReturn result =
        manageAcl(system, {{DeviceOperation::ACTION_ADD, ATTR_NAME_UNIQUE_ID, "NO SUCH DEVICE"}, grant(hostA)});

    EXPECT_EQ(SettingsScene::text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(sentPages(), std::vector<std::string>{"FC 50014380029A1B21 all"});
}

// Each command goes with the configured key, then once with the empty key; the controller takes
// its own key, or the empty key when it has none. A report reads its length, then the list.
TEST(ManageAccessList, TriesTheAccessKeyThenTheEmptyKey)
{
    // A null deviceKey stands for a controller without a key. The two lists hold the key of each
    // command in the order sent, refused attempts included.
    struct Case {
        const char *name;
        const char *deviceKey;
        const char *configuredKey;
        bool success;
        std::vector<KeyCarried> reportKeys;
        std::vector<KeyCarried> manageKeys;
    };
    // In the second case the first report command is refused with the configured key and repeated
    // with the empty one. The next report command starts with the empty key at once, giving three
    // in all, while the manage command begins with the configured key again. In the last case no
    // list could be read, so no change is sent.
    const Case cases[] = {
        {"the access key taken",
         "K3Y5ECRT",
         "K3Y5ECRT",
         true,
         {KeyCarried::Device, KeyCarried::Device},
         {KeyCarried::Device}},
        {"the controller has no key: the empty key taken",
         nullptr,
         "WRONGKEY",
         true,
         {KeyCarried::Other, KeyCarried::Empty, KeyCarried::Empty},
         {KeyCarried::Other, KeyCarried::Empty}},
        {"both refused", "K3Y5ECRT", "WRONGKEY", false, {KeyCarried::Other, KeyCarried::Empty}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting key(c.configuredKey);
        // Extra JSON for the controller, with a leading comma because it follows other members.
        const std::string deviceKey = c.deviceKey ? std::string(R"(, "deviceKey": ")") + c.deviceKey + "\"" : "";
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kGrants, deviceKey));
        ASSERT_NE(system.get(), nullptr);
        // Read after discovery, so that only rescans caused by the operation count.
        const uint32_t rescansBefore = OstrelSim::controllerState("box0")->rescans;

        const Core::OperationReturn result = manageAcl(logicalDrive(1), {grant(hostA)});

        EXPECT_EQ(result.IsSuccess(), c.success);
        EXPECT_EQ(keysOf(0x86, 0), c.reportKeys);
        EXPECT_EQ(keysOf(0x87, 0), c.manageKeys);
        EXPECT_EQ(OstrelSim::controllerState("box0")->rescans, rescansBefore + 1) << "also after a failed report";
        EXPECT_TRUE(logHoldsNoKey());
        // The configured key must not appear in the answer's attributes either, whether the
        // operation succeeded or failed.
        for (auto attribute = result.BeginAttributes(); attribute != result.EndAttributes(); ++attribute)
            EXPECT_EQ(std::string(attribute->second.toString().c_str()).find(c.configuredKey), std::string::npos);
    }
}

TEST(ManageAccessList, ChangesAreKeptInTheSavedState)
{
    AccessKeySetting noKey(nullptr);
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kGrants));
    ASSERT_NE(system.get(), nullptr);

    // Revoking LUN 1 from hostB changes nothing, as it holds LUN 0 only. hostA has no entry yet
    // and gets one after the two existing ones.
    ASSERT_TRUE(manageAcl(logicalDrive(1), {grant(hostA), revoke(hostB)}).IsSuccess());

    // Compared as one text, so the order of members and entries matters as much as their values.
    EXPECT_EQ(
        savedHostAccess(),
        R"({"accessControl":true,"acl":[{"identifier":"5001438000000B0B","protocol":0,"allDrives":false,"logicalDrives":[0]},)"
        R"({"identifier":"5001438000000C0C","protocol":0,"allDrives":true,"logicalDrives":[]},)"
        R"({"identifier":"50014380029A1B21","protocol":0,"allDrives":false,"logicalDrives":[1]}],)"
        R"("serverNames":[{"name":"A","identifier":"50014380029A1B21"},{"name":"B","identifier":"5001438000000B0B"},)"
        R"({"name":"C","identifier":"5001438000000C0C"}],"hostAttributes":[],"lock":"none"})");
}

Core::OperationReturn manageState(const Core::DevicePtr &system, const std::vector<Argument> &arguments)
{
    return perform(system, Core::DeviceOperationPtr(new Operations::WriteManageKVZState()), arguments);
}

// Disabling is the default branch: an unexpected value or no argument at all ends there and still
// answers success.
TEST(ManageAccessState, AnythingButEnabledDisables)
{
    struct Case {
        const char *name;
        std::vector<Argument> arguments;
    };
    const Case cases[] = {
        {"disabled", {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_DISABLED}}},
        {"another text", {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_KVZ_STATE, "ATTR_VALUE_KVZ_STATE_OFF"}}},
        {"no argument", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting noKey(nullptr);
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kGrants));
        ASSERT_NE(system.get(), nullptr);

        EXPECT_TRUE(manageState(system, c.arguments).IsSuccess());

        // The disable command is service action 1 and carries 12 zero bytes here. The next check
        // shows that no list is sent along with it.
        EXPECT_EQ(lastAccessControlOut(1), std::vector<uint8_t>(12, 0));
        EXPECT_TRUE(requestsTo(0x87, 0).empty());
        EXPECT_NE(savedHostAccess().find(R"("accessControl":false)"), std::string::npos);
    }
}

// Enabling sends every reported entry and the first online initiator, so one host keeps access.
TEST(ManageAccessState, EnablingAddsTheFirstOnlineInitiator)
{
    // hostA starts without an entry of its own. When it is online, its page comes after the
    // reported ones and names no LUN.
    struct Case {
        const char *name;
        std::string loggedIn;
        bool success;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"hostA online",
         R"([{"identifier": "50014380029A1B21"}])",
         true,
         {"FC 5001438000000B0B 0", "FC 5001438000000C0C all", "FC 50014380029A1B21"}},
        {"no initiator online: only the report", "[]", false, {"(none sent)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting noKey(nullptr);
        // Access control starts switched off, with two entries already stored. They are sent back
        // unchanged, unlike in a list change, where untouched entries stay out.
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, R"({"accessControl": false,
            "acl": [{"identifier": "5001438000000B0B", "logicalDrives": [0]}, {"identifier": "5001438000000C0C", "allDrives": true}],
            "serverNames": [{"name": "A", "identifier": "50014380029A1B21"}], "loggedIn": )" +
                                                                         c.loggedIn + "}"));
        ASSERT_NE(system.get(), nullptr);

        const Core::OperationReturn result = manageState(
            system, {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_ENABLED}});

        EXPECT_EQ(result.IsSuccess(), c.success);
        // Holds for both cases: the list is read even when the operation then fails for want of an
        // online initiator.
        EXPECT_EQ(requestsTo(0x86, 0).size(), 2u) << "the report: its length, then the list";
        EXPECT_EQ(sentPages(), c.sent);
    }
}

} // namespace
