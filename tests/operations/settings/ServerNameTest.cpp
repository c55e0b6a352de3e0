/*
 * Tests the two operations that change the controller's table of server names: one performed on
 * the storage system to add or rename a host, the other on a discovered initiator to change its
 * connection name. The tests load a simulated fleet, discover it, perform the operation, and
 * decode the table that was sent to box0. Creating reads the controller's table first (0xD7),
 * merges the host, sorts by identifier and writes the whole table back (0xD6). Renaming builds the
 * table from the initiators in the device tree instead, so its result depends on discovery and
 * keeps tree order.
 */
#include "tests/operations/settings/HostAccessScene.h"
#include "tests/operations/settings/SettingsScene.h"

#include "operations/settings/WriteCreateInitiator.h"
#include "operations/settings/WriteManageConnectionName.h"

#include "operations/common/InitiatorVocabulary.h"

#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace HostAccessScene;
using Core::DeviceOperation;

// SIMHOST stands first although its identifier is the greater, so a sorted table (OTHER, SIMHOST)
// can be told from one left in its original order.
const std::string kTwoNamedHosts = R"({"serverNames": [{"name": "SIMHOST", "identifier": "50014380029A1B21"},
    {"name": "OTHER", "identifier": "5001438000000B0B"}], "loggedIn": [{"identifier": "50014380029A1B21"}]})";

// The records of the last server-name table box0 was sent, as "identifier=name", the
// identifier in hexadecimal when binary, else as text; "(none sent)" when none was.
std::vector<std::string> sentTable(bool binary)
{
    const std::vector<uint8_t> table = SettingsScene::lastDataOut("box0", 0xD6);
    // The table is written whole, as 2048 bytes. lastDataOut gives an empty vector when nothing
    // was written, which ends here too.
    if (table.size() != 2048)
        return {"(none sent)"};
    std::vector<std::string> records;
    // The count is stored in two bytes, low byte first: 0x3F, 0x00 is 63.
    const unsigned count = table[0] | table[1] << 8;
    // The cap keeps a wrong count from reading past the buffer: 63 records end at 2 + 32 * 63 =
    // 2018, while a 65th would reach beyond 2048.
    for (unsigned i = 0; i < count && i < 63; ++i) {
        // Records follow the two count bytes, 32 bytes each: the name in the first 16, the
        // identifier in the last 16. Record 1 thus starts at byte 34.
        const uint8_t *record = table.data() + 2 + 32 * i;
        std::string id;
        if (binary) {
            char digits[3];
            // Prints the full 16 bytes, so an 8-byte identifier appears as its 16 digits followed
            // by 16 zeros, and stray bytes in the unused half would show up in the comparison.
            for (int at = 0; at < 16; ++at) {
                std::snprintf(digits, sizeof digits, "%02X", record[16 + at]);
                id += digits;
            }
        } else {
            id.assign(reinterpret_cast<const char *>(record + 16), 16);
            // A text that fills its field has no terminator, so the length is 16 when no NUL is
            // found. The name below follows the same rule.
            id.resize(id.find('\0') == std::string::npos ? 16 : id.find('\0'));
        }
        std::string name(reinterpret_cast<const char *>(record), 16);
        name.resize(name.find('\0') == std::string::npos ? 16 : name.find('\0'));
        records.push_back(id + "=" + name);
    }
    return records;
}

Core::OperationReturn create(const Core::DevicePtr &system, const std::vector<Argument> &arguments)
{
    return perform(system, Core::DeviceOperationPtr(new Operations::WriteCreateInitiator()), arguments);
}

Argument absolute(const char *name, const std::string &value)
{
    return {DeviceOperation::ACTION_ABSOLUTE, name, value};
}

// Joins the status and the argument at fault, so one comparison covers both, as in badId and
// badName below. A result without an argument name gives the bare status.
std::string statusOf(const Core::OperationReturn &result)
{
    std::string status = SettingsScene::text(result, ATTR_NAME_STATUS);
    if (result.HasAttribute(ATTR_NAME_ARGUMENT_NAME))
        status += " " + SettingsScene::text(result, ATTR_NAME_ARGUMENT_NAME);
    return status;
}

TEST(CreateInitiator, WritesTheTableSortedWithTheNewOrRenamedHost)
{
    const std::string success = ATTR_VALUE_STATUS_SUCCESS;
    const std::string badId = std::string(ATTR_VALUE_STATUS_ARGUMENT_INVALID) + " " + ATTR_NAME_INITIATOR_ID;
    const std::string badName = std::string(ATTR_VALUE_STATUS_ARGUMENT_INVALID) + " " + ATTR_NAME_CONNECTION_NAME;
    const std::string other = "5001438000000B0B0000000000000000=OTHER";
    struct Case {
        const char *name;
        Bus bus;
        std::string id;
        std::string connectionName;
        std::string status;
        std::vector<std::string> table;
    };
    // The expected tables are in identifier order: 0123... comes before 5001438000..., which comes
    // before 5001438002.... The rename case starts from two hosts and must still send two records.
    // The refused cases expect no write at all, not a shortened or corrected one.
    const Case cases[] = {
        {"FC id in lower case, stored as its 8 bytes, first in order",
         Bus::Fibre,
         "0123456789abcdef",
         "host1",
         success,
         {"0123456789ABCDEF0000000000000000=host1", other, "50014380029A1B210000000000000000=SIMHOST"}},
        {"a listed id renames, the count stays",
         Bus::Fibre,
         "5001438000000b0b",
         "RENAMED",
         success,
         {"5001438000000B0B0000000000000000=RENAMED", "50014380029A1B210000000000000000=SIMHOST"}},
        {"a name of 16 characters fills the field",
         Bus::Fibre,
         "0123456789ABCDEF",
         "ABCDEFGHIJKLMNOP",
         success,
         {"0123456789ABCDEF0000000000000000=ABCDEFGHIJKLMNOP", other, "50014380029A1B210000000000000000=SIMHOST"}},
        {"FC id of 15 digits", Bus::Fibre, "0123456789ABCDE", "host1", badId, {"(none sent)"}},
        {"FC id of 17 digits", Bus::Fibre, "0123456789ABCDEF0", "host1", badId, {"(none sent)"}},
        {"FC id with a letter past F", Bus::Fibre, "0123456789ABCDEG", "host1", badId, {"(none sent)"}},
        {"SAS id that is not 16 digits: the 8-byte form needs them",
         Bus::Sas,
         "HOST12",
         "host1",
         badId,
         {"(none sent)"}},
        {"SAS id of 16 digits",
         Bus::Sas,
         "00000000000000A1",
         "sas",
         success,
         {"00000000000000A10000000000000000=sas", other, "50014380029A1B210000000000000000=SIMHOST"}},
        {"connection name of 17 characters",
         Bus::Fibre,
         "0123456789ABCDEF",
         std::string(17, 'n'),
         badName,
         {"(none sent)"}},
        {"empty connection name", Bus::Fibre, "0123456789ABCDEF", "", badName, {"(none sent)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads and discovers the fleet anew for each case, as an accepted create changes the
        // table that the next case would start from, and "(none sent)" needs a box not yet written
        // to.
        const Core::DevicePtr system = discover(boxFleet(c.bus, kTwoNamedHosts));
        ASSERT_NE(system.get(), nullptr);

        const Core::OperationReturn result = create(
            system, {absolute(ATTR_NAME_INITIATOR_ID, c.id), absolute(ATTR_NAME_CONNECTION_NAME, c.connectionName)});

        EXPECT_EQ(statusOf(result), c.status);
        EXPECT_EQ(sentTable(true), c.table);
    }
}

TEST(CreateInitiator, TextIdsOnAControllerWithoutTheBinaryForm)
{
    struct Case {
        const char *name;
        std::string id;
        bool accepted;
    };
    // The limit of 16 is the width of the identifier field. In this form letters beyond F are
    // accepted, but a hyphen is not.
    const Case cases[] = {
        {"letters and digits, upper-cased", "host7", true},
        {"sixteen characters", "ABCDEFGHIJKLMNOP", true},
        {"seventeen characters", "ABCDEFGHIJKLMNOPQ", false},
        {"a hyphen", "host-7", false},
    };
    // ZHOST is listed before AHOST, so the order of the sent table shows the sort.
    const std::string fleet = boxFleet(
        Bus::Text, R"({"serverNames": [{"name": "OLD", "accessId": "ZHOST"}, {"name": "AA", "accessId": "AHOST"}]})");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr system = discover(fleet);
        ASSERT_NE(system.get(), nullptr);

        const Core::OperationReturn result =
            create(system, {absolute(ATTR_NAME_INITIATOR_ID, c.id), absolute(ATTR_NAME_CONNECTION_NAME, "new")});

        EXPECT_EQ(result.IsSuccess(), c.accepted);
        std::string upper = c.id;
        for (char &letter : upper)
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        // For "host7" this gives AHOST=AA, HOST7=new, ZHOST=OLD. Sorting is needed because
        // ABCDEFGHIJKLMNOP belongs before AHOST.
        std::vector<std::string> expected = {"AHOST=AA", upper + "=new", "ZHOST=OLD"};
        std::sort(expected.begin(), expected.end());
        if (!c.accepted)
            expected = {"(none sent)"};
        EXPECT_EQ(sentTable(false), expected);
    }
}

TEST(CreateInitiator, MissingArgumentsSendNothing)
{
    struct Case {
        const char *name;
        std::vector<Argument> arguments;
        const char *missing;
    };
    // With both arguments absent the connection name is the one reported, so it is checked ahead
    // of the identifier.
    const Case cases[] = {
        {"no identifier", {absolute(ATTR_NAME_CONNECTION_NAME, "n")}, ATTR_NAME_INITIATOR_ID},
        {"no name", {absolute(ATTR_NAME_INITIATOR_ID, hostB)}, ATTR_NAME_CONNECTION_NAME},
        {"neither: the name is reported", {}, ATTR_NAME_CONNECTION_NAME},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kTwoNamedHosts));
        ASSERT_NE(system.get(), nullptr);

        const Core::OperationReturn result = create(system, c.arguments);

        EXPECT_EQ(statusOf(result), std::string(ATTR_VALUE_STATUS_ARGUMENT_MISSING) + " " + c.missing);
        // Neither the read of the table (0xD7) nor the write (0xD6) may happen: arguments are
        // checked before the controller is asked for anything.
        EXPECT_TRUE(requestsTo(0xD7).empty());
        EXPECT_TRUE(requestsTo(0xD6).empty());
    }
}

// The controller's table as it came: out of order and with one identifier twice.
TEST(CreateInitiator, TakesTheLaterNameOfADuplicateAndSortsTheTable)
{
    // Three records come in, two of them for ...0B0B. They merge into one that keeps LATER, and
    // the new host makes the count three again, sorted with ...0B0B ahead of ...0C0C.
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, R"({"serverNames": [
        {"name": "ZFIRST", "identifier": "5001438000000C0C"}, {"name": "EARLIER", "identifier": "5001438000000B0B"},
        {"name": "LATER", "identifier": "5001438000000B0B"}]})"));
    ASSERT_NE(system.get(), nullptr);

    ASSERT_TRUE(create(system, {absolute(ATTR_NAME_INITIATOR_ID, hostA), absolute(ATTR_NAME_CONNECTION_NAME, "me")})
                    .IsSuccess());

    EXPECT_EQ(sentTable(true), (std::vector<std::string>{"5001438000000B0B0000000000000000=LATER",
                                                         "5001438000000C0C0000000000000000=ZFIRST",
                                                         "50014380029A1B210000000000000000=me"}));
}

// Builds the JSON of a table with 63 hosts, H0 to H62. The two hexadecimal digits at the end keep
// the identifiers distinct, from ...00 to ...3E, and the 14 fixed digits make 16 in total, which
// with the terminator fills id[17].
std::string fullTable()
{
    std::string names;
    for (int i = 0; i < 63; ++i) {
        char id[17];
        std::snprintf(id, sizeof id, "50014380000000%02X", i);
        names += std::string(i == 0 ? "" : ", ") + R"({"name": "H)" + std::to_string(i) + R"(", "identifier": ")" + id +
                 "\"}";
    }
    return R"({"serverNames": [)" + names + "]}";
}

// A 64th record has no place: the create fails and the controller keeps its 63 hosts.
TEST(CreateInitiator, AFullTableTakesARenameButNoNewHost)
{
    struct Case {
        const char *name;
        const char *id;
        bool success;
        std::size_t sentRecords;
    };
    // The renamed identifier ends in 05 and so belongs to H5. It replaces a record instead of
    // adding one, which is why it still fits and 63 records are sent.
    const Case cases[] = {
        {"a new host", "0123456789ABCDEF", false, 0},
        {"a rename", "5001438000000005", true, 63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, fullTable()));
        ASSERT_NE(system.get(), nullptr);

        const Core::OperationReturn result =
            create(system, {absolute(ATTR_NAME_INITIATOR_ID, c.id), absolute(ATTR_NAME_CONNECTION_NAME, "new")});

        EXPECT_EQ(SettingsScene::text(result, ATTR_NAME_STATUS),
                  c.success ? ATTR_VALUE_STATUS_SUCCESS : ATTR_VALUE_STATUS_FAILURE);
        // The refused host must cause no write whatever, so the controller's table stays as it
        // was.
        EXPECT_EQ(requestsTo(0xD6).size(), c.sentRecords == 0 ? 0u : 1u);
        if (c.sentRecords != 0)
            EXPECT_EQ(sentTable(true).size(), c.sentRecords);
    }
}

TEST(CreateInitiator, AFailedReadWritesNothing)
{
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kTwoNamedHosts));
    ASSERT_NE(system.get(), nullptr);
    // Fails just the table read (0xD7) on box0 with SCSI status 2. The write replaces the whole
    // table, so going on without the controller's records would drop the hosts it holds.
    OstrelSim::injectFault({{OstrelSim::Function::ControlObject, "box0", 0x8001, 0xD7}, 0, 2, {5, 0x24, 0}});

    const Core::OperationReturn result =
        create(system, {absolute(ATTR_NAME_INITIATOR_ID, hostC), absolute(ATTR_NAME_CONNECTION_NAME, "c")});

    EXPECT_FALSE(result.IsSuccess());
    EXPECT_TRUE(requestsTo(0xD6).empty());
}

// Looks the initiator up in the current tree by its identifier, so a fleet that contains it must
// have been discovered first.
Core::OperationReturn rename(const std::string &id, const std::vector<Argument> &arguments)
{
    return perform(initiator(id), Core::DeviceOperationPtr(new Operations::WriteManageConnectionName()), arguments);
}

// The table is rebuilt from the initiators in tree order; an empty name leaves the host out, a
// long one is cut to 16 characters.
TEST(ManageConnectionName, RebuildsTheTableFromTheInitiatorsInTreeOrder)
{
    // The published name and the sent name are compared separately because they can differ: with
    // 17 characters the tree keeps the full text while the record holds the first 16.
    struct Case {
        const char *name;
        std::vector<Argument> arguments;
        std::string published;
        std::vector<std::string> table;
    };
    // The tables keep the order ...0C0C, ...1B21, ...0B0B of the fleet, unlike those of the
    // create, which are sorted. An empty or absent name succeeds and removes the record, and the
    // initiator itself stays in the tree with an empty name.
    const Case cases[] = {
        {"renamed",
         {absolute(ATTR_NAME_CONNECTION_NAME, "NEWNAME")},
         "NEWNAME",
         {"5001438000000C0C0000000000000000=ZED", "50014380029A1B210000000000000000=NEWNAME",
          "5001438000000B0B0000000000000000=OTHER"}},
        {"seventeen characters",
         {absolute(ATTR_NAME_CONNECTION_NAME, "ABCDEFGHIJKLMNOPQ")},
         "ABCDEFGHIJKLMNOPQ",
         {"5001438000000C0C0000000000000000=ZED", "50014380029A1B210000000000000000=ABCDEFGHIJKLMNOP",
          "5001438000000B0B0000000000000000=OTHER"}},
        {"empty: the record goes",
         {absolute(ATTR_NAME_CONNECTION_NAME, "")},
         "",
         {"5001438000000C0C0000000000000000=ZED", "5001438000000B0B0000000000000000=OTHER"}},
        {"no argument counts as empty",
         {},
         "",
         {"5001438000000C0C0000000000000000=ZED", "5001438000000B0B0000000000000000=OTHER"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, R"({"serverNames": [
            {"name": "ZED", "identifier": "5001438000000C0C"}, {"name": "SIMHOST", "identifier": "50014380029A1B21"},
            {"name": "OTHER", "identifier": "5001438000000B0B"}]})"));
        ASSERT_NE(system.get(), nullptr);
        // Guards the lookups below, which use or dereference the initiator without a further
        // check.
        ASSERT_NE(initiator(hostA).get(), nullptr);

        EXPECT_TRUE(rename(hostA, c.arguments).IsSuccess());

        EXPECT_EQ(SettingsScene::text(*initiator(hostA), ATTR_NAME_CONNECTION_NAME), c.published);
        EXPECT_EQ(sentTable(true), c.table);
    }
}

// A write the controller refuses leaves the name the controller holds in the tree.
TEST(ManageConnectionName, ARefusedWriteKeepsTheOldNameInTheTree)
{
    struct Case {
        const char *name;
        uint32_t libraryStatus;
        uint8_t scsiStatus;
    };
    // Two ways to fail: the library call itself returns an error with SCSI status 0, or the call
    // succeeds and the device answers with SCSI status 2. Both must leave the tree alone.
    const Case cases[] = {{"library refusal", 0x80000004, 0}, {"CHECK CONDITION", 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(discover(boxFleet(Bus::Fibre, kTwoNamedHosts)).get(), nullptr);
        OstrelSim::Fault fault;
        // Set after discovery and limited to the write (0xD6), so the initiators are found with
        // their names as usual.
        fault.match = {OstrelSim::Function::ControlObject, "box0", 0x8001, 0xD6};
        fault.libraryStatus = c.libraryStatus;
        fault.scsiStatus = c.scsiStatus;
        fault.sense = {4, 0x44, 0};
        OstrelSim::injectFault(fault);

        EXPECT_FALSE(rename(hostA, {absolute(ATTR_NAME_CONNECTION_NAME, "NEWNAME")}).IsSuccess());

        // The name is published after a successful write. Were it set earlier, the tree would show
        // NEWNAME while the controller still holds SIMHOST.
        EXPECT_EQ(SettingsScene::text(*initiator(hostA), ATTR_NAME_CONNECTION_NAME), "SIMHOST");
        // Faults live in the simulator, so this one is removed before the next case discovers its
        // fleet.
        OstrelSim::clearFaults();
    }
}

TEST(ManageConnectionName, OffersTheIdentifierAsTheDefaultName)
{
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, kTwoNamedHosts));
    ASSERT_NE(system.get(), nullptr);
    Operations::WriteManageConnectionName operation;

    // The current name comes first, then the identifier as default. Both are offered because they
    // differ here.
    EXPECT_EQ(SettingsScene::offeredValues(operation.GetCapability(initiator(hostA)), ATTR_NAME_CONNECTION_NAME),
              (std::vector<std::string>{"SIMHOST (current)", std::string(hostA) + " (default)"}));
}

} // namespace
