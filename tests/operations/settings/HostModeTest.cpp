/*
 * Sets host modes through WriteManageHostMode and checks which requests and which bytes reached
 * box0. setMode performs the operation on a discovered initiator with the argument that mode
 * builds, and sentRecords turns the last list sent into short texts that can be compared. A
 * successful change alters what the controller keeps, so each scene is discovered anew, which also
 * empties the request log and makes exact counts possible.
 */
#include "tests/operations/settings/HostAccessScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/AccessKeySetting.h"

#include "operations/settings/WriteManageHostMode.h"

#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/StorageVocabulary.h"

#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace HostAccessScene;
using Core::DeviceOperation;
using OstrelSim::KeyCarried;

// hostA logged in, hostB offline; both named and with host attributes; hostC named only.
const std::string kHosts = R"({"serverNames": [{"name": "A", "identifier": "50014380029A1B21"},
        {"name": "B", "identifier": "5001438000000B0B"}, {"name": "C", "identifier": "5001438000000C0C"}],
    "loggedIn": [{"identifier": "50014380029A1B21"}],
    "hostAttributes": [{"identifier": "50014380029A1B21", "hostMode": 1, "name": "A"},
                       {"identifier": "5001438000000B0B", "hostMode": 2, "name": "B"}]})";

// The initiator is looked up at each call, so a discovery must have come first.
Core::OperationReturn setMode(const char *id, const std::vector<Argument> &arguments)
{
    return perform(initiator(id), Core::DeviceOperationPtr(new Operations::WriteManageHostMode()), arguments);
}

Argument mode(const char *name)
{
    return {DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_HOST_MODE, name};
}

// The sent host-attribute records as "identifier mode mark".
std::vector<std::string> sentRecords()
{
    const std::vector<uint8_t> list = lastAccessControlOut(0x19);
    // A text in place of an empty list makes a missing request readable when the comparison fails.
    if (list.empty())
        return {"(none sent)"};
    std::vector<std::string> records;
    // Records of 40 bytes follow a 28-byte header, and an incomplete one at the end is left out.
    // Two records make 108 bytes: the loop reads at 28 and 68 and stops at 108.
    for (std::size_t at = 28; at + 40 <= list.size(); at += 40) {
        char text[48];
        // In a record, byte 0 is the mode, byte 1 the mark and bytes 8 to 15 the identifier. Mode
        // 3 with mark 0x80 for host B gives "5001438000000B0B 3 80". The longest text is 23
        // characters, which fits the buffer.
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X %u %02X", list[at + 8], list[at + 9],
                      list[at + 10], list[at + 11], list[at + 12], list[at + 13], list[at + 14], list[at + 15],
                      list[at], list[at + 1]);
        records.emplace_back(text);
    }
    return records;
}

// The whole list is sent back for a change to one initiator, so the expected records include the
// host that was not asked for.
TEST(ManageHostMode, ChangesTheInitiatorsEntryAndMarksDefaultOffline)
{
    struct Case {
        const char *name;
        const char *id;
        const char *mode;
        std::vector<std::string> sent;
    };
    // The list starts as host A in mode 1 and host B in mode 2. In the first row B goes from 2 to
    // 3 and gets mark 80, while A in the second row goes from 1 to 3 without it, being logged in.
    // Host C has a name but no attribute entry, so nothing in the list changes and the operation
    // still succeeds.
    const Case cases[] = {
        {"Default on an offline initiator: the mark",
         hostB,
         "Default",
         {"50014380029A1B21 1 00", "5001438000000B0B 3 80"}},
        {"Default online: no mark", hostA, "Default", {"50014380029A1B21 3 00", "5001438000000B0B 2 00"}},
        {"another mode offline: no mark", hostB, "Standard", {"50014380029A1B21 1 00", "5001438000000B0B 1 00"}},
        {"no entry: the list goes back as it was",
         hostC,
         "Clustered",
         {"50014380029A1B21 1 00", "5001438000000B0B 2 00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessKeySetting noKey(nullptr);
        // Discovered again for each row, or the change of one row would show in the list of the
        // next.
        ASSERT_NE(discover(boxFleet(Bus::Fibre, kHosts)).get(), nullptr);

        const Core::OperationReturn result = setMode(c.id, {mode(c.mode)});

        EXPECT_EQ(SettingsScene::text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(sentRecords(), c.sent);
        // The 0xD7 and 0xD6 requests come exactly once each, even in the row that leaves the list
        // as it was.
        ASSERT_EQ(requestsTo(0xD7).size(), 1u);
        ASSERT_EQ(requestsTo(0xD6).size(), 1u);
    }
}

TEST(ManageHostMode, AModeTheControllerDoesNotOfferSendsNothing)
{
    AccessKeySetting noKey(nullptr);
    ASSERT_NE(discover(boxFleet(Bus::Fibre, kHosts)).get(), nullptr);

    // boxFleet offers Standard, Clustered and Default, so this name has no number to send and the
    // operation fails before either write.
    const Core::OperationReturn result = setMode(hostA, {mode("Exotic")});

    EXPECT_EQ(SettingsScene::text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_TRUE(requestsTo(0x87).empty());
    EXPECT_TRUE(requestsTo(0xD6).empty());
}

// Without hostAttributes there is no record to change, so 0x87 is left out, yet the operation
// reports success and 0xD6 is still sent.
TEST(ManageHostMode, AnEmptyListSendsNoChangeButTheTableGoesBack)
{
    AccessKeySetting noKey(nullptr);
    ASSERT_NE(
        discover(boxFleet(Bus::Fibre, R"({"serverNames": [{"name": "A", "identifier": "50014380029A1B21"}]})")).get(),
        nullptr);

    const Core::OperationReturn result = setMode(hostA, {mode("Clustered")});

    EXPECT_TRUE(result.IsSuccess());
    EXPECT_TRUE(requestsTo(0x87).empty());
    ASSERT_EQ(requestsTo(0xD7).size(), 1u);
    const std::vector<uint8_t> table = SettingsScene::lastDataOut("box0", 0xD6);
    ASSERT_EQ(table.size(), 2048u);
    EXPECT_EQ(table[0], 1);
    // The name starts at byte 2 of the table and is read up to its zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(table.data() + 2)), "A");
}

TEST(ManageHostMode, OffersTheControllersModesLowestFirstAsDefault)
{
    AccessKeySetting noKey(nullptr);
    ASSERT_NE(discover(boxFleet(Bus::Fibre, kHosts)).get(), nullptr);
    Operations::WriteManageHostMode operation;

    // Host B is in mode 2, hence "(current)" on Clustered, and Standard has the lowest number, 1,
    // hence "(default)". The mode called Default is number 3 and gets no mark from its name.
    EXPECT_EQ(SettingsScene::offeredValues(operation.GetCapability(initiator(hostB)), ATTR_NAME_HOST_MODE),
              (std::vector<std::string>{"Standard (default)", "Clustered (current)", "Default"}));
}

// The change goes with the access key in both key fields, then with the empty key as the sending
// key and the access key as the new one.
TEST(ManageHostMode, TriesTheAccessKeyThenTheEmptyKey)
{
    // The fleet sets no deviceKey, so this key does not fit: the first attempt is refused and the
    // second, with the empty key, succeeds.
    AccessKeySetting key("WRONGKEY");
    ASSERT_NE(discover(boxFleet(Bus::Fibre, kHosts)).get(), nullptr);

    EXPECT_TRUE(setMode(hostA, {mode("Clustered")}).IsSuccess());

    std::vector<KeyCarried> keys;
    for (const OstrelSim::LogEntry &entry : requestsTo(0x87, 0x19))
        keys.push_back(entry.key);
    // The order counts, and so does the length: a third attempt would fail the comparison.
    EXPECT_EQ(keys, (std::vector<KeyCarried>{KeyCarried::Other, KeyCarried::Empty}));
    EXPECT_TRUE(logHoldsNoKey());
}

} // namespace
