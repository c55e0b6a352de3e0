/*
 * Drives WriteManageArrayAccelerator against a simulated controller and checks both the cache
 * record it sends and what a later discovery reads back. A test normally calls discover to load a
 * fleet and build the device tree, then manage to perform the operation, then lastDataOut and
 * sentMap to decode the record that went out. Because manage empties the request log just before
 * performing, the opcodes and data a test inspects belong to that one operation. Writes stay in
 * the simulated controller until a fleet is loaded again, so reenumerate alone shows their effect,
 * while a new discover starts over.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/ModuleStateReset.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/WriteManageArrayAccelerator.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "operations/settings/CacheVocabulary.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using Bytes = std::vector<uint8_t>;
using Numbers = std::vector<unsigned>;

constexpr uint8_t kSenseCache = 0xC1;
constexpr uint8_t kSetCache = 0xC0;
constexpr unsigned kLogicalDrives = 4;
// kOn replaces the whole set, so with drives 0 and 1 on, naming 0 and 2 ends with 0 and 2. kAdd
// and kRemove change the current set instead, so adding 3 ends with 0, 1 and 3.
constexpr int kOn = Core::DeviceOperation::ACTION_ABSOLUTE;
constexpr int kOff = 2;
constexpr int kAdd = Core::DeviceOperation::ACTION_ADD;
constexpr int kRemove = Core::DeviceOperation::ACTION_REMOVE;

// An argument: its action, and the logical drive number it names (or a name and a text).
struct Argument {
    int action;
    std::string name;
    std::string value;
};

// The value is a placeholder that idOf turns into the unique id when manage runs. That lets case
// tables be written before any fleet is loaded.
Argument drive(int action, unsigned number)
{
    return {action, ATTR_NAME_UNIQUE_ID, "drive " + std::to_string(number)};
}

// A controller of the given logical-drive count with logical drives 0 to 3 on one array, drives 2
// and 3 with their cache disabled, and a cache of 256 units of which 100 write, read as the whole
// discovery reads them.
void discover(uint16_t maxLogicalDrives, unsigned batteries = 1)
{
    attachArraysAndLogicalDrives();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::ReadLogicalDriveInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_LOGICAL_DRIVE_INFO);
    // The keys start with a comma because they are spliced into the controller's existing JSON. Of
    // 256 units, 61 percent for reading is 156.16, which is how the split comes to 156 read and
    // 100 write.
    loadFleet(simctl001With(R"(, "maxLogicalDrives": )" + std::to_string(maxLogicalDrives) +
                            R"(, "cache": {"memoryMB": 256, "readPercent": 61, "batteries": )" +
                            std::to_string(batteries) + R"(},
        "physicalDrives": [{"number": 0}, {"number": 1}], "logicalDrives": [
        {"number": 0, "drives": [0, 1]}, {"number": 1, "drives": [0, 1]},
        {"number": 2, "drives": [0, 1], "state": {"cacheDisabled": true}},
        {"number": 3, "drives": [0, 1], "state": {"cacheDisabled": true}}])"));
    reenumerate();
}

// Gives a null pointer when the tree holds no drive of that number. A caller that dereferences the
// result at once depends on the fleet having it.
Core::DevicePtr logicalDrive(unsigned number)
{
    return deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, std::to_string(number));
}

// The unique id of the logical drive that an argument names by number.
std::string idOf(const Argument &argument)
{
    const std::string prefix = "drive ";
    // Other values, such as the flag texts or a literal id, pass through unchanged, so one
    // argument list can mix them with drives.
    if (argument.value.rfind(prefix, 0) != 0)
        return argument.value;
    const Core::DevicePtr found = logicalDrive(std::stoul(argument.value.substr(prefix.size())));
    // A number without a drive keeps its placeholder: "drive 9" reaches the operation as that very
    // text, which serves as an id that matches nothing.
    return found.get() == nullptr ? argument.value : text(*found, ATTR_NAME_UNIQUE_ID);
}

// Builds a new operation for each call, so arguments never carry over from one case to the next.
// The ids are resolved from the tree as it stands now, so a discovery must have run first.
Core::OperationReturn manage(const std::vector<Argument> &arguments)
{
    const Core::DeviceOperationPtr operation(new Operations::WriteManageArrayAccelerator());
    for (const Argument &a : arguments)
        operation->AddArgument(static_cast<Core::DeviceOperation::EnAction>(a.action), a.name.c_str(),
                               Core::AttributeValue(idOf(a).c_str()));
    // Cleared after the ids are resolved and right before the operation runs, so that requests of
    // the discovery do not show up in the opcode checks.
    OstrelSim::clearRequestLog();
    return firstController()->Perform(operation);
}

Bytes lastDataOut(uint8_t opcode)
{
    // The qualification is needed: this function hides the two-argument one of the same name from
    // an unqualified call.
    return ConfigurationScene::lastDataOut("ctl0", opcode);
}

// Reads two bytes with the low one first, so 0x00, 0x01 gives 256. The caller must make sure that
// offset + 1 lies inside the record.
unsigned wordAt(const Bytes &bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8;
}

// The present logical drives whose bit the cache-disabled map of a sent record leaves clear
// (accelerated), from the legacy word or the extended map, and the legacy word itself.
struct SentMap {
    Numbers accelerated;
    uint32_t legacyWord;
};

// A set bit means the cache is disabled for that drive. With drives 2 and 3 disabled the first map
// byte has bits 0x0C, which leaves 0 and 1 in the accelerated list. The record must hold at least
// the four bytes of the legacy word.
SentMap sentMap(const Bytes &record, uint16_t maxLogicalDrives)
{
    SentMap map{{}, static_cast<uint32_t>(record[0] | record[1] << 8 | record[2] << 16 | record[3] << 24)};
    // Above 32 logical drives the record itself says where its extended map begins; otherwise the
    // map is the legacy word at offset 0.
    const std::size_t at =
        maxLogicalDrives > 32 ? wordAt(record, offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedCacheDisabledMap)) : 0;
    // Drive n sits in byte n / 8 at bit n % 8. A map that runs past the end of the record ends the
    // loop, so drives beyond it are not reported as accelerated.
    for (unsigned n = 0; n < kLogicalDrives && at + n / 8 < record.size(); ++n)
        if ((record[at + n / 8] >> (n % 8) & 1) == 0)
            map.accelerated.push_back(n);
    return map;
}

// Reads the tree, not the controller, so it shows the state as of the last enumeration. All four
// drives must be present, since each lookup is dereferenced.
Numbers acceleratedAfterDiscovery()
{
    Numbers on;
    for (unsigned n = 0; n < kLogicalDrives; ++n)
        if (text(*logicalDrive(n), ATTR_NAME_ARRAY_ACCELERATOR) == ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED)
            on.push_back(n);
    return on;
}

// Runs each case at 32 and at 64 logical drives to cover both places the map can be in. The fleet
// is loaded anew for each case, because the write of the case before it has changed the
// controller's state.
TEST(ArrayAccelerator, SetsTheCacheDisabledMapThatTheNextDiscoveryReads)
{
    // The accelerated list is checked twice: against the map in the sent record and against the
    // tree after the next discovery.
    struct Case {
        const char *name;
        std::vector<Argument> arguments;
        Numbers accelerated;
        uint8_t disableFlag;
    };
    // The relative cases start from drives 0 and 1. In the third, adding 3 gives 0, 1, 3 and
    // removing 1 then gives 0, 3; if the second argument loaded the current state again, the 3
    // would be lost.
    const Case cases[] = {
        {"on for 0 and 2 outright", {drive(kOn, 0), drive(kOn, 2)}, {0, 2}, 0},
        {"on for 3 over the current 0 and 1", {drive(kAdd, 3)}, {0, 1, 3}, 0},
        {"on for 3 and off for 1, the current state loaded once", {drive(kAdd, 3), drive(kRemove, 1)}, {0, 3}, 0},
        {"off for 0 over the current 0 and 1", {drive(kRemove, 0)}, {1}, 0},
        // The numbers that no drive of the tree holds keep the controller's bits, which leave them
        // on: the disable flag, which would switch off a drive the tree lacks as well, stays clear.
        {"off for every drive outright", {drive(kOff, 0), drive(kOff, 1), drive(kOff, 2), drive(kOff, 3)}, {}, 0},
        {"no drive named: the sensed map goes back", {}, {0, 1}, 0},
    };
    for (uint16_t maxLogicalDrives : {32, 64}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(maxLogicalDrives));
            discover(maxLogicalDrives);
            // The relative cases mean something only from this starting point, so a different one
            // ends the test here.
            ASSERT_EQ(acceleratedAfterDiscovery(), (Numbers{0, 1}));
            const Core::OperationReturn result = manage(c.arguments);
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
            // Named drives are compared with the controller's own first: its identify and each
            // logical drive's configuration.
            const std::vector<uint8_t> named{kSenseCache, 0x11, 0x50, 0x50, 0x50, 0x50, kSetCache};
            // The sense comes before the set because the record sent back is based on the sensed
            // one. The four 0x50 requests are one for each logical drive; with no drive named
            // there is nothing to compare, and only the sense and the set remain.
            EXPECT_EQ(bmicOpcodesTo("ctl0"),
                      (c.arguments.empty() ? std::vector<uint8_t>{kSenseCache, kSetCache} : named));
            const Bytes sent = lastDataOut(kSetCache);
            // Must stop the test on a short or empty record, since the checks below index into it
            // without looking at its size.
            ASSERT_GE(sent.size(), 512u);
            EXPECT_EQ(sent[offsetof(_CACHE_CONFIG_STATUS, bDisableFlag)], c.disableFlag);
            const SentMap map = sentMap(sent, maxLogicalDrives);
            EXPECT_EQ(map.accelerated, c.accelerated);
            if (maxLogicalDrives > 32)
                EXPECT_EQ(map.legacyWord, 0u) << "the extended map supersedes the legacy word";
            reenumerate();
            // A set disable flag would turn every drive off whatever the map says, hence the empty
            // list for that case.
            EXPECT_EQ(acceleratedAfterDiscovery(), c.disableFlag == 0 ? c.accelerated : Numbers{});
        }
    }
}

// A controller of 64 logical drives answers the cache state longer than its record: one refused
// probe of it, met by the first discovery, leaves nothing behind; the next discovery, the write
// and the discovery after it answer as they do in a process that never met the refusal.
TEST(ArrayAccelerator, ARefusedProbeOfTheCacheStateChangesNoLaterCall)
{
    // What one run observed, gathered so that two runs can be compared as a whole.
    struct Seen {
        Numbers discovered;
        std::string status;
        Numbers sent;
        Numbers rediscovered;
        // The tuple holds references to the members, so the object must outlive it. Both results
        // compared below are named locals for that reason.
        auto fields() const { return std::tie(discovered, status, sent, rediscovered); }
    };
    const auto run = [](bool refused) {
        // Has to be armed before discover, because it takes effect at the next fleet load, and
        // discover does that load.
        if (refused)
            refuseFirstAfterNextLoad("ctl0", kSenseCache);
        discover(64);
        // The second discovery is the one recorded, as the first may have met the refusal.
        reenumerate();
        Seen seen;
        seen.discovered = acceleratedAfterDiscovery();
        seen.status = text(manage({drive(kAdd, 2)}), ATTR_NAME_STATUS);
        const Bytes sent = lastDataOut(kSetCache);
        // A record that is too short leaves the list empty, which shows up as a failed comparison
        // instead of a read past its end.
        if (sent.size() >= sizeof(_CACHE_CONFIG_STATUS))
            seen.sent = sentMap(sent, 64).accelerated;
        reenumerate();
        seen.rediscovered = acceleratedAfterDiscovery();
        return seen;
    };
    const Seen afterRefusal = run(true);
    const Seen fresh = run(false);
    EXPECT_EQ(afterRefusal.fields(), fresh.fields());
    // Two runs can agree and both be wrong, so the fresh one is also held to a fixed result: 0 and
    // 1 from the fleet plus the added 2.
    EXPECT_EQ(fresh.rediscovered, (Numbers{0, 1, 2})) << "the write took";
}

// A discovery in which logical drive 1's cache status read is refused shows its accelerator off,
// though the controller has it on: the write that turns drive 2's on plans from the map it has
// just sensed, and leaves drive 1's on.
TEST(ArrayAccelerator, AddingOneDrivesAcceleratorKeepsAnotherWhoseCacheStatusWasNotRead)
{
    // The cache status reads of the discovery, in order, until the one that leaves drive 1 alone
    // showing off.
    bool refused = false;
    // Searches for the right read instead of fixing its position: each pass refuses a later cache
    // status read, from the first up to the eighth, until the tree shows the wanted state.
    for (uint32_t send = 0; send < 8 && !refused; ++send) {
        // Each discovery attaches its reads once, as in a new process.
        ModuleStateReset::restore();
        // The fault is set up once the fleet is loaded inside discover. The lambda copies the
        // index because it runs after this statement has finished.
        afterNextLoad([send] {
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, kSenseCache}, send, sweep::FaultKind::CheckCondition);
        });
        discover(32);
        std::vector<std::string> shown;
        for (unsigned n = 0; n < kLogicalDrives; ++n) {
            const Core::DevicePtr found = logicalDrive(n);
            // A refused read may cost the tree a drive, so a missing one gets a text of its own,
            // and that attempt simply does not match.
            shown.push_back(found.get() == nullptr ? "(no drive)" : text(*found, ATTR_NAME_ARRAY_ACCELERATOR));
        }
        // Drives 2 and 3 are off in the fleet anyway; drive 1 showing off while drive 0 stays on
        // marks the refused read as drive 1's.
        refused = shown == std::vector<std::string>{
                               ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED,
                               ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED};
    }
    ASSERT_TRUE(refused) << "no discovery showed drive 1's accelerator off";
    // Without this a remaining fault could hit the operation's own sense or the closing discovery.
    OstrelSim::clearFaults();
    EXPECT_EQ(text(manage({drive(kAdd, 2)}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The tree shows only drive 0 on, so a plan made from the tree would send 0 and 2 and switch
    // drive 1 off. The sensed map has 0 and 1, which gives 0, 1 and 2.
    EXPECT_EQ(sentMap(lastDataOut(kSetCache), 32).accelerated, (Numbers{0, 1, 2}));
    reenumerate();
    EXPECT_EQ(acceleratedAfterDiscovery(), (Numbers{0, 1, 2}));
}

// A single bad id refuses the whole request: in the second case the valid drive 1 beside it is not
// written either.
TEST(ArrayAccelerator, RefusesAnIdThatNamesNoNumberedLogicalDriveBeforeSending)
{
    struct Case {
        const char *name;
        std::vector<Argument> arguments;
    };
    const Case cases[] = {
        {"an unknown id on", {{kOn, ATTR_NAME_UNIQUE_ID, "0123456789ABCDEF"}}},
        {"a mistyped id off beside a known one", {drive(kOn, 1), {kOff, ATTR_NAME_UNIQUE_ID, "drive 9"}}},
        {"a relative change of an unknown id", {{kAdd, ATTR_NAME_UNIQUE_ID, "nothing"}}},
    };
    // One discovery serves all the cases, since a refused request sends nothing and so leaves the
    // controller as it was.
    discover(32);
    const std::string controllerId = text(*firstController(), ATTR_NAME_UNIQUE_ID);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::OperationReturn result = manage(c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_UNIQUE_ID);
        // Not even the cache sense goes out, so the ids are checked against the tree before the
        // first request.
        EXPECT_EQ(bmicOpcodesTo("ctl0"), std::vector<uint8_t>{});
    }
    SCOPED_TRACE("the controller's own id");
    // This id does exist in the tree, but on the controller, so it shows that being known is not
    // enough: the id must belong to a logical drive.
    const Core::OperationReturn own = manage({{kOn, ATTR_NAME_UNIQUE_ID, controllerId}});
    EXPECT_EQ(text(own, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
    EXPECT_EQ(bmicOpcodesTo("ctl0"), std::vector<uint8_t>{});
}

// The total stays at 256 in each case: either the split of 100 and 156 is kept, or the write share
// moves over to reading, giving 0 and 256.
TEST(ArrayAccelerator, GivesAllCacheToReadingWithoutAWorkingBattery)
{
    struct Case {
        const char *name;
        unsigned batteries;
        const char *batteryStatus; // null: as discovered (the simulated battery never charges)
        bool noBatteryWriteCache;
        unsigned write;
        unsigned read;
    };
    const Case cases[] = {
        {"a working battery keeps the split", 1, ATTR_VALUE_BATTERY_STATUS_OK, false, 100, 156},
        {"a battery not fully charged", 1, nullptr, false, 0, 256},
        {"no battery", 0, nullptr, false, 0, 256},
        {"a failed battery", 1, "ATTR_VALUE_BATTERY_STATUS_FAILED", false, 0, 256},
        {"no battery, but the no-battery write cache on", 0, nullptr, true, 100, 156},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(32, c.batteries);
        const Core::DevicePtr controller = firstController();
        if (c.batteryStatus != nullptr)
            set(controller, ATTR_NAME_BATTERY_STATUS, c.batteryStatus);
        // The case needs both attributes: one says the firmware supports the no-battery write
        // cache, the other that it is switched on.
        if (c.noBatteryWriteCache) {
            setPrivateText(controller, ATTR_NAME_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE,
                           ATTR_VALUE_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE_TRUE);
            set(controller, ATTR_NAME_NO_BATTERY_WRITE_CACHE, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED);
        }
        // The drive named here does not matter to the outcome; it only gives the operation
        // something to write.
        const Core::OperationReturn result = manage({drive(kOn, 0)});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        const Bytes sent = lastDataOut(kSetCache);
        ASSERT_GE(sent.size(), 512u);
        EXPECT_EQ(wordAt(sent, offsetof(_CACHE_CONFIG_STATUS, wWriteCacheSize)), c.write);
        EXPECT_EQ(wordAt(sent, offsetof(_CACHE_CONFIG_STATUS, wReadCacheSize)), c.read);
    }
}

// A flag the controller does not offer is passed over without an error, so the status is success
// in each case and only the sent flag byte tells them apart.
TEST(ArrayAccelerator, SwitchesTheCacheFlagsOnlyWhereTheControllerOffersThem)
{
    struct Case {
        const char *name;
        bool offered;
        std::vector<Argument> arguments;
        uint8_t flags;
    };
    // 0x06 is two bits: 0x02 for the no-battery write cache, the bit tested again after
    // rediscovery, and 0x04 for waiting on cache room. An unknown text leaves its bit at the
    // sensed value, here clear.
    const Case cases[] = {
        {"both on where offered",
         true,
         {{kOn, ATTR_NAME_WAIT_FOR_CACHE_ROOM, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE},
          {kOn, ATTR_NAME_NO_BATTERY_WRITE_CACHE, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED}},
         0x06},
        {"an unknown text leaves the bit",
         true,
         {{kOn, ATTR_NAME_WAIT_FOR_CACHE_ROOM, "ATTR_VALUE_WAIT_FOR_CACHE_ROOM_YES"}},
         0x00},
        {"nothing where not offered",
         false,
         {{kOn, ATTR_NAME_WAIT_FOR_CACHE_ROOM, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE},
          {kOn, ATTR_NAME_NO_BATTERY_WRITE_CACHE, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED}},
         0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(32);
        const Core::DevicePtr controller = firstController();
        // Offering differs by flag: the wait flag by the controller carrying the attribute,
        // whatever its value, and the no-battery flag by the firmware support attribute.
        if (c.offered) {
            set(controller, ATTR_NAME_WAIT_FOR_CACHE_ROOM, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_FALSE);
            setPrivateText(controller, ATTR_NAME_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE,
                           ATTR_VALUE_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE_TRUE);
        }
        EXPECT_EQ(text(manage(c.arguments), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        const Bytes sent = lastDataOut(kSetCache);
        ASSERT_GE(sent.size(), 512u);
        EXPECT_EQ(sent[offsetof(_CACHE_CONFIG_STATUS, bCacheConfigurationFlags)], c.flags);
        EXPECT_EQ(sentMap(sent, 32).accelerated, (Numbers{0, 1})) << "no drive named: the map as sensed";
        reenumerate();
        // The controller is looked up again because the pointer taken above predates the
        // reenumeration.
        EXPECT_EQ(text(*firstController(), ATTR_NAME_NO_BATTERY_WRITE_CACHE),
                  (c.flags & 0x02) != 0 ? ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED
                                        : ATTR_VALUE_NO_BATTERY_WRITE_CACHE_DISABLED);
    }
}

TEST(ArrayAccelerator, OffersTheLogicalDrivesWithTheirAcceleratorAndTheFlags)
{
    discover(32);
    const Core::DevicePtr controller = firstController();
    // Configured: it counts logical drives and has a drive in order.
    const Core::DevicePtr disk(new Schema::PhysicalDrive(OstrelDeviceRecord(), 0, 0));
    controller->AddChildDevice(disk);
    set(disk, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    // Used directly, without performing it: only its filter and its capability are asked for, so
    // nothing is written.
    Operations::WriteManageArrayAccelerator operation;
    EXPECT_EQ(reasonOf(operation.GetFilter()->Apply(controller)), "available");

    // Asks for the capability anew at each call, so attribute changes made between calls show up.
    // Ids of logical drives become "drive N", and other values stay as they are.
    const auto describe = [&] {
        return offeredArguments(operation.GetCapability(controller), [](const std::string &value) {
            for (unsigned n = 0; n < kLogicalDrives; ++n)
                if (value == text(*logicalDrive(n), ATTR_NAME_UNIQUE_ID))
                    return "drive " + std::to_string(n);
            return value;
        });
    };
    const Core::CapabilityPtr drivesClass = *operation.GetCapability(controller)->BeginChildren();
    EXPECT_EQ(text(*drivesClass, ATTR_NAME_ACTION), ATTR_VALUE_ACTION_BOTH);
    EXPECT_EQ(text(*drivesClass, ATTR_NAME_CARDINALITY), ATTR_VALUE_CARDINALITY_MULTIPLE);
    const std::string drives = "ATTR_NAME_UNIQUE_ID: drive 0 (default) (current) drive 1 "
                               "(default) (current) drive 2 drive 3";
    // The controller offers neither flag yet, so the drives are the only row.
    EXPECT_EQ(describe(), std::vector<std::string>{drives});

    setPrivateText(controller, ATTR_NAME_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE,
                   ATTR_VALUE_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE_TRUE);
    set(controller, ATTR_NAME_WAIT_FOR_CACHE_ROOM, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE);
    // Current and default are separate marks: the wait flag was just set to true, so its current
    // value differs from its default of false.
    const std::vector<std::string> full = {
        drives,
        "ATTR_NAME_NO_BATTERY_WRITE_CACHE: ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED "
        "ATTR_VALUE_NO_BATTERY_WRITE_CACHE_DISABLED (default) (current)",
        "ATTR_NAME_WAIT_FOR_CACHE_ROOM: ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE (current) "
        "ATTR_VALUE_WAIT_FOR_CACHE_ROOM_FALSE (default)",
    };
    EXPECT_EQ(describe(), full);
    CapabilityMask::Set(CapabilityMask::KORR, true);
    // The mask hides the last row, the wait flag, though the controller still carries its
    // attribute.
    EXPECT_EQ(describe(), std::vector<std::string>(full.begin(), full.end() - 1));
    // The mask is shared by the whole process, so it has to be put back before the later checks
    // and tests.
    CapabilityMask::Set(CapabilityMask::KORR, false);

    struct Case {
        const char *name;
        const char *attribute;
        const char *value;
        const char *reason;
    };
    // Each case changes one attribute of a controller that is otherwise available, so the reason
    // can come from that attribute alone.
    const Case cases[] = {
        {"no cache board", ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_FALSE,
         ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT},
        {"battery hot-removed", ATTR_NAME_CACHE_STATE, ATTR_VALUE_CACHE_STATE_DISABLED_BATTERY_WAS_HOT_REMOVED,
         ATTR_VALUE_UNAVAILABLE_REASON_BATTERY_WAS_HOT_REMOVED},
        {"a remote controller", ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Saved so that the cases do not add up. An attribute that was absent reads as "(absent)"
        // and is restored by setting null, not by storing that text.
        const std::string before = text(*controller, c.attribute);
        set(controller, c.attribute, c.value);
        EXPECT_EQ(reasonOf(operation.GetFilter()->Apply(controller)), c.reason);
        set(controller, c.attribute, before == "(absent)" ? nullptr : before.c_str());
    }
}

} // namespace
