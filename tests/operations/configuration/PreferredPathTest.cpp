/*
 * Checks that giving a logical drive a preferred controller slot sends the right ownership maps,
 * that the slots offered follow those maps, and that the operation is offered only where it
 * applies. Most cases run against one simulated storage system, box0: boxWithDrives discovers and
 * reads it, driveBelow picks a drive, the write is performed on that drive, and
 * lastRedundancyWrite fetches the bytes the simulator received. What the tree shows about
 * ownership comes from the last read of the storage system, so a case that looks at the effect of
 * a write reads the system again first. The last case uses an array controller instead.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteSetPreferredPath.h"

#include "commands/payloads/RedundantControllerParameters.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/ReadStorageSystemInfo.h"
#include "schema/LogicalDrive.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;

// A storage system box0 in the redundancy mode given, whose current controller owns logical
// drives 5 and 7, read as discovery reads it, with logical drives 3 and 5 below it; the further
// keys of box0 follow, each after a comma. The first request of the refused opcode (none when 0)
// that the storage system's own facet sends, in that read, ends in CHECK CONDITION.
Core::DevicePtr boxWithDrives(int mode = 8, const std::string &keys = "", uint8_t refused = 0)
{
    const Core::DevicePtr system = discoverStorageSystem(
        R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
        "productId": "QEV2410s        ", "chassisSerialNumber": "BOX1", "redundancy": {"supportedModes": 8,
        "mode": )" +
        std::to_string(mode) + R"(, "status": 10, "lunOwnership": [5, 7]})" + keys + "}]}]}");
    // A failed discovery comes back as a null pointer, which each caller tests before it touches
    // the system.
    if (system.get() == nullptr)
        return system;
    // Armed after discovery and before the read below, so that discovery itself runs without the
    // refusal and the read is the one to meet it.
    if (refused != 0)
        failBmic("box0", refused, {5, 0x24, 0}, 1);
    system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
    // Drive 7 is owned but gets no device here, so its bit in a map that is sent must have come
    // from the controller's own map, not from the drives in the tree.
    for (unsigned short number : {3, 5})
        system->AddChildDevice(Core::DevicePtr(new Schema::LogicalDrive(number, OstrelDeviceRecord(), false, "")));
    OstrelSim::clearRequestLog();
    return system;
}

// Finds the direct child whose drive number attribute equals the number written as text. It
// returns a null pointer when there is none, and callers pass the result straight on, so they ask
// only for drives 3 and 5.
Core::DevicePtr driveBelow(const Core::DevicePtr &system, unsigned short number)
{
    for (Core::DeviceList::iterator child = system->BeginChildren(); child != system->EndChildren(); ++child)
        if ((*child)->HasAttributeValue(ATTR_NAME_DRIVE_NUMBER, std::to_string(number).c_str()))
            return *child;
    return Core::DevicePtr();
}

// Reads four bytes in the host's byte order. The copy avoids an unaligned access, since the offset
// is into a plain byte buffer. Nothing checks the bounds: the caller must know that offset + 4
// fits.
uint32_t wordAt(const std::vector<uint8_t> &bytes, std::size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    return word;
}

// Gives the data of the last 0x81 request box0 received. The result is empty both when the
// simulator has no such controller and when no such request came, so an empty result can stand for
// "nothing was sent".
std::vector<uint8_t> lastRedundancyWrite()
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("box0");
    if (!state || state->lastDataOut.count(0x81) == 0)
        return {};
    return state->lastDataOut.at(0x81);
}

TEST(PreferredPath, ChangesOnlyTheDrivesBitInBothOwnershipMaps)
{
    struct Case {
        const char *name;
        unsigned short drive;
        const char *slot;
        uint32_t owned;
    };
    // The current controller, slot 1, starts with drives 5 and 7, a map of 0xA0. Moving drive 5 to
    // slot 0 clears bit 5 and leaves 0x80; moving drive 3 to slot 1 adds bit 3 and gives 0xA8;
    // leaving drive 5 in slot 1 keeps 0xA0.
    const Case cases[] = {
        {"drive 5 to slot 0", 5, "0", 1u << 7},
        {"drive 3 to slot 1", 3, "1", 1u << 3 | 1u << 5 | 1u << 7},
        {"drive 5 stays in slot 1", 5, "1", 1u << 5 | 1u << 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the expected maps all count from the starting
        // ownership and not from what the case before it wrote.
        const Core::DevicePtr system = boxWithDrives();
        ASSERT_NE(system.get(), nullptr);
        const Core::OperationReturn result = perform(
            driveBelow(system, c.drive), new Operations::WriteSetPreferredPath(), {{ATTR_NAME_IO_SLOT, c.slot}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        const std::vector<uint8_t> sent = lastRedundancyWrite();
        // Has to stop the case here on a mismatch: with no write the vector is empty, and the
        // reads below would run past its end.
        ASSERT_EQ(sent.size(), sizeof(_REDUNDANT_CONTROLLER_PARAMETERS));
        EXPECT_EQ(wordAt(sent, offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwCurrentLunOwnership)), c.owned);
        // The current map is compared whole, the preferred map only in the bit of the drive that
        // was moved.
        EXPECT_EQ(wordAt(sent, offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwPreferedLunOwnership)) & (1u << c.drive),
                  c.owned & (1u << c.drive));
        // The top bit of the flags is expected in each case, even when the drive stays where it
        // is.
        EXPECT_EQ(sent[offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bSlotControlFlags)] & 0x80, 0x80);
    }
}

TEST(PreferredPath, WithoutASlotNothingIsSent)
{
    const Core::DevicePtr system = boxWithDrives();
    ASSERT_NE(system.get(), nullptr);
    // No arguments are passed, so the answer must name the slot as the missing one and the write
    // must end before any request.
    const Core::OperationReturn result = perform(driveBelow(system, 5), new Operations::WriteSetPreferredPath());
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_MISSING);
    EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_IO_SLOT);
    EXPECT_TRUE(lastRedundancyWrite().empty());
}

TEST(PreferredPath, OffersTheSlotThatOwnsTheDriveAsCurrent)
{
    struct Case {
        const char *name;
        int mode;
        unsigned short drive;
        const char *offered;
    };
    const std::string slots = std::string(ATTR_NAME_IO_SLOT) + ": ";
    // The star marks the current slot. In mode 8 it follows the map: drive 5 is owned, so slot 1;
    // drive 3 is not, so slot 0. In mode 1 the map is left aside, and drive 5 shows slot 0
    // although its bit is set.
    const Case cases[] = {
        {"an owned drive", 8, 5, "0 1*"},
        {"a drive of the other controller", 8, 3, "0* 1"},
        {"not asymmetrical active-active: slot 0", 1, 5, "0* 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr system = boxWithDrives(c.mode);
        ASSERT_NE(system.get(), nullptr);
        // The capability is asked for directly, without the filter, which would refuse the drive
        // in mode 1.
        EXPECT_EQ(describeCapability(Operations::WriteSetPreferredPath().GetCapability(driveBelow(system, c.drive))),
                  std::vector<std::string>{slots + c.offered});
    }
}

// The controller keeps the maps it was sent: the storage system's next read offers the new slot as
// current.
TEST(PreferredPath, TheNextReadShowsTheNewOwner)
{
    const std::string slots = std::string(ATTR_NAME_IO_SLOT) + ": ";
    const Core::DevicePtr system = boxWithDrives();
    ASSERT_NE(system.get(), nullptr);
    // Drive 3 starts in slot 0, so going to slot 1 first and then back makes both steps a real
    // change.
    for (const char *slot : {"1", "0"}) {
        SCOPED_TRACE(slot);
        const Core::OperationReturn result =
            perform(driveBelow(system, 3), new Operations::WriteSetPreferredPath(), {{ATTR_NAME_IO_SLOT, slot}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
        EXPECT_EQ(describeCapability(Operations::WriteSetPreferredPath().GetCapability(driveBelow(system, 3))),
                  std::vector<std::string>{slots + (std::string(slot) == "1" ? "0 1*" : "0* 1")});
    }
}

// A storage system of 64 logical drives answers its redundancy parameters longer than their
// record: one refused probe of them, met by the first read, leaves nothing behind; the next read,
// the write and the read after it answer as in a process that never met the refusal.
TEST(PreferredPath, ARefusedProbeOfTheRedundancyParametersChangesNoLaterCall)
{
    // What one run shows to its caller. fields() ties references to the members for comparison, so
    // the object must outlive the tuple.
    struct Seen {
        std::string status;
        std::vector<uint8_t> sent;
        std::vector<std::string> offered;
        auto fields() const { return std::tie(status, sent, offered); }
    };
    const auto run = [](bool refused) {
        Seen seen;
        const Core::DevicePtr system = boxWithDrives(8, R"(, "maxLogicalDrives": 64)", refused ? 0x82 : 0);
        // Leaves the result empty; the last expectation of the test then fails, as it wants two
        // lines.
        if (system.get() == nullptr)
            return seen;
        system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
        seen.status = text(perform(driveBelow(system, 3), new Operations::WriteSetPreferredPath(),
                                   {{ATTR_NAME_IO_SLOT, "1"}}),
                           ATTR_NAME_STATUS);
        seen.sent = lastRedundancyWrite();
        system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
        // Drive 3 was moved and drive 5 was in slot 1 from the start, so a write that took shows
        // slot 1 as current for both.
        for (unsigned short drive : {3, 5})
            for (const std::string &line :
                 describeCapability(Operations::WriteSetPreferredPath().GetCapability(driveBelow(system, drive))))
                seen.offered.push_back(line);
        return seen;
    };
    const Seen afterRefusal = run(true);
    const Seen fresh = run(false);
    EXPECT_EQ(afterRefusal.fields(), fresh.fields());
    const std::string slots = std::string(ATTR_NAME_IO_SLOT) + ": ";
    // Two runs that failed in the same way would also compare equal, so the fault-free run is
    // checked by itself.
    EXPECT_EQ(fresh.offered, (std::vector<std::string>{slots + "0 1*", slots + "0 1*"})) << "the write took";
}

// A storage system of 64 logical drives whose identification was refused when it was first found
// has the default limits; the next reenumeration reads its own, so the write after it sets the maps
// as in a process that never met the refusal.
TEST(PreferredPath, AStorageSystemFirstFoundWithoutItsIdentificationTakesItsLimitsAtTheNextDiscovery)
{
    const auto writeAfterRediscovery = [](bool refused) {
        // Must be armed before boxWithDrives, which loads the fleet: the refusal waits for that
        // load and then meets the first identification.
        if (refused)
            refuseFirstAfterNextLoad("box0", 0x11);
        const Core::DevicePtr system = boxWithDrives(8, R"(, "maxLogicalDrives": 64)");
        // The placeholder status cannot equal success, so a system missing from both runs still
        // fails the last check.
        if (system.get() == nullptr)
            return std::make_tuple(std::string("(no storage system)"), std::vector<uint8_t>());
        // What the box's next reenumeration does first: it takes the records of the box found again.
        dynamic_cast<Schema::StorageSystem &>(*system).RefreshDeviceRecords();
        const Core::OperationReturn result =
            perform(driveBelow(system, 3), new Operations::WriteSetPreferredPath(), {{ATTR_NAME_IO_SLOT, "1"}});
        return std::make_tuple(text(result, ATTR_NAME_STATUS), lastRedundancyWrite());
    };
    const auto afterRefusal = writeAfterRediscovery(true);
    const auto fresh = writeAfterRediscovery(false);
    EXPECT_EQ(afterRefusal, fresh);
    EXPECT_EQ(std::get<0>(fresh), ATTR_VALUE_STATUS_SUCCESS);
}

TEST(PreferredPath, IsOfferedOnlyBelowAStorageSystemInAsymmetricalActiveActiveMode)
{
    struct Case {
        const char *name;
        int mode;
        const char *reason;
    };
    // The filter is applied to the drive, but the mode that decides belongs to the storage system
    // above it.
    const Case cases[] = {
        {"asymmetrical active-active", 8, "available"},
        {"active-standby", 1, ATTR_VALUE_UNAVAILABLE_REASON_REDUNDANCY_MODE_NOT_ASYMMETRICAL_ACTIVE_ACTIVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr system = boxWithDrives(c.mode);
        ASSERT_NE(system.get(), nullptr);
        EXPECT_EQ(reasonOf(Operations::WriteSetPreferredPath().GetFilter()->Apply(driveBelow(system, 5))), c.reason);
    }
    // A system whose redundancy mode is set to null gets another reason than one in the wrong
    // mode: not redundant at all.
    const Core::DevicePtr system = boxWithDrives();
    ASSERT_NE(system.get(), nullptr);
    set(system, ATTR_NAME_REDUNDANCY_MODE, nullptr);
    EXPECT_EQ(reasonOf(Operations::WriteSetPreferredPath().GetFilter()->Apply(driveBelow(system, 5))),
              ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_CONTROLLER_NOT_REDUNDANT);
}

TEST(PreferredPath, ADriveOfAnArrayControllerHasNoPreferredPath)
{
    // Attached before the fleet is enumerated, so that the discovery below can put the logical
    // drive in the tree.
    attachArraysAndLogicalDrives();
    loadFleet(simctl001With(R"(, "physicalDrives": [{"number": 0}], "logicalDrives": [{"number": 0, "drives": [0]}])"));
    reenumerate();
    const Core::DeviceList drives = devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE);
    // Guards the dereference of begin() below, which is undefined on an empty list.
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(reasonOf(Operations::WriteSetPreferredPath().GetFilter()->Apply(*drives.begin())),
              ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
}

} // namespace
