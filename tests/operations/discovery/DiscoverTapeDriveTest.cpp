/*
 * Runs tape discovery against a simulated fleet and checks which tape devices appear in the device
 * tree and with what attributes. A test attaches the discovery operations, loads a fleet described
 * in JSON and reenumerates, which builds the tree that the checks read back by device type. A
 * fault set before the reenumeration acts on that whole pass; one set after it acts on a single
 * operation performed directly on the controller, whose return value can then be checked too. When
 * the controller cannot tell whose tape it sees, the expected outcome is a failure and no tape.
 */
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoverTapeDrive.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperationRegistry.h"
#include "schema/TapeDrive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

using Expected = std::map<std::string, std::string>;
// Used as an expected value, this says that the tape must not carry the attribute at all. It has
// to equal the text that attributeOrAbsent gives for a missing attribute.
constexpr const char *absent = "(absent)";

// The creator is registered under the controller type first, then the operation is attached to
// that type by name, so that a reenumeration runs tape discovery on the controller. One call per
// test is enough, even when the test loads several fleets.
void attachTapeDiscovery()
{
    attachDiscovery();
    Operations::InstallSchemaHooks();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverTapeDrive>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_TAPE_DRIVES);
}

// ctl0 with one non-disk device, number 5, described by the keys, and the controller keys.
std::string fleetWithTape(const std::string &tapeKeys, const std::string &controllerKeys = "")
{
    // Both arguments are spliced into JSON objects behind existing keys, so a non-empty one must
    // begin with a comma. For a medium changer the tape object ends in "serialNumber": "SIMTAPE5",
    // "peripheralType": 8}.
    return simctl001With(controllerKeys + R"(, "tapeDrives": [{"number": 5, "vendorId": "QUARN",
        "productId": "ULTRIUM 5", "firmwareRevision": "Z21U", "serialNumber": "SIMTAPE5")" +
                         tapeKeys + "}]");
}

TEST(DiscoverTapeDrive, FindsTapesAmongTheDevicesThatAreNotDisks)
{
    struct Case {
        const char *name;
        std::string tapeKeys;
        std::string controllerKeys;
        Expected expected; // empty: no tape
    };
    // The DR-1 tape appears twice: with peripheral type 5 its mode reads as enabled, without that
    // key as supported but disabled. Vendor and product IDs are expected with their trailing
    // blanks, 8 and 16 characters wide. An expected map lists just the attributes that the case is
    // about; others on the tape go unchecked.
    const Case cases[] = {
        {"a medium changer", R"(, "peripheralType": 8)", "", {}},
        {"a processor", R"(, "peripheralType": 3)", "", {}},
        {"a tape in its disaster-recovery mode",
         R"(, "peripheralType": 5, "vendorSpecific": "DR-1")",
         "",
         {{ATTR_NAME_TZRV_MODE, ATTR_VALUE_TZRV_MODE_SUPPORTED_ENABLED},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK_TZRV_MODE},
          {ATTR_NAME_PRODUCT_ID, "ULTRIUM 5       "},
          {ATTR_NAME_VELMOR_VENDOR_ID, "QUARN   "},
          {ATTR_NAME_REVISION_LEVEL, "Z21U"},
          {ATTR_NAME_SERIAL_NUMBER, "SIMTAPE5"}}},
        {"the same tape answering as a tape",
         R"(, "vendorSpecific": "DR-1")",
         "",
         {{ATTR_NAME_TZRV_MODE, ATTR_VALUE_TZRV_MODE_SUPPORTED_DISABLED}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
        {"another maker's tape",
         "",
         "",
         {{ATTR_NAME_TZRV_MODE, ATTR_VALUE_TZRV_MODE_NOT_SUPPORTED}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
        {"located by port, box and bay",
         R"(, "port": "??", "box": 255, "bay": 3)",
         "",
         {{ATTR_NAME_PORT, ATTR_VALUE_PORT_UNKNOWN},
          {ATTR_NAME_BOX, ATTR_VALUE_BOX_UNKNOWN},
          {ATTR_NAME_BAY, "3"},
          {ATTR_NAME_SCSI_BUS, absent},
          {ATTR_NAME_MULTI_DOMAIN_STATUS, absent}}},
        {"a blank port", R"(, "port": "  ")", "", {{ATTR_NAME_PORT, ATTR_VALUE_PORT_UNKNOWN}}},
        {"two paths on a multi-path controller",
         R"(, "port": "1E", "paths": [{"port": "1E", "box": 1}, {"port": "2E", "box": 1, "failed": true}])",
         R"(, "multiPath": true)",
         {{ATTR_NAME_MULTI_DOMAIN_PATHS, " "},
          {ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE}}},
        {"a parallel-bus controller",
         R"(, "identify": {"scsiBus": 1, "scsiId": 4})",
         R"(, "sas": false)",
         {{ATTR_NAME_SCSI_BUS, "1"}, {ATTR_NAME_SCSI_ID, "4"}, {ATTR_NAME_PORT, absent}, {ATTR_NAME_BOX, absent}}},
    };
    attachTapeDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(fleetWithTape(c.tapeKeys, c.controllerKeys));
        reenumerate();
        const Core::DeviceList tapes = devicesOfType(ATTR_VALUE_TYPE_TAPE_DRIVE);
        // Has to be an ASSERT, because the first element is dereferenced below and an empty list
        // has none.
        ASSERT_EQ(tapes.size(), c.expected.empty() ? 0u : 1u);
        if (c.expected.empty())
            continue;
        const Core::DevicePtr &tape = *tapes.begin();
        // The ID is built from the controller's own ID and the device number, here 5.
        EXPECT_EQ(attribute(tape, ATTR_NAME_UNIQUE_ID), attribute(firstController(), ATTR_NAME_UNIQUE_ID) + ",TD:5");
        for (const auto &[name, value] : c.expected)
            EXPECT_EQ(attributeOrAbsent(tape, name.c_str()), value) << name;
    }
}

TEST(DiscoverTapeDrive, AsksTheLibrarysNumberAndShowsNoLocationAfterAFailedIdentify)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        uint32_t asked;
    };
    // The same tape, number 5, is asked for as 5 on a SAS controller but as 133 on a parallel one,
    // which is 128 + 5.
    const Case cases[] = {
        {"SAS", "", 5},
        {"parallel", R"(, "sas": false)", 133},
    };
    attachTapeDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fleet does give a port, box and bay, so their absence below can come only from the
        // failed command.
        loadFleet(fleetWithTape(R"(, "port": "1E", "box": 2, "bay": 3)", c.controllerKeys));
        failBmic("ctl0", 0x15);
        reenumerate();
        std::vector<uint32_t> asked;
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
            // Rebuilds the device number from two fields of the logged request: the top byte of
            // the parameter is its low byte, and the high byte of the index supplies bits 8 to 15.
            // For 133 the parameter's top byte is 0x85 and the index adds nothing.
            if (entry.device == "ctl0" && entry.opcode == 0x92)
                asked.push_back(entry.parameter >> 24 | (entry.bmicIndex & 0xFF00));
        }
        // Calling back() on an empty vector is undefined, so the test must stop here if no such
        // request was logged.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), c.asked);
        const Core::DeviceList tapes = devicesOfType(ATTR_VALUE_TYPE_TAPE_DRIVE);
        ASSERT_EQ(tapes.size(), 1u);
        // The tape keeps a usable handle although its identify failed. The cast to a reference
        // throws if the device is of another type.
        EXPECT_NE(dynamic_cast<Schema::TapeDrive &>(**tapes.begin()).ConcreteSCSIDevice::getHandle(), nullptr);
        for (const char *name : {ATTR_NAME_PORT, ATTR_NAME_BOX, ATTR_NAME_BAY, ATTR_NAME_SCSI_BUS})
            EXPECT_EQ(attributeOrAbsent(*tapes.begin(), name), absent) << name;
        EXPECT_EQ(attribute(*tapes.begin(), ATTR_NAME_SERIAL_NUMBER), "SIMTAPE5");
    }
}

// A tape in a box that the controller cannot read could not be told from one of its own: the
// controller's visit places no tape and answers failure, rather than placing it here as well as
// under the box's cage.
TEST(DiscoverTapeDrive, AControllerThatCannotReadABoxPlacesNoTapeAndSaysSo)
{
    attachTapeDiscovery();
    loadFleet(fleetWithTape(R"(, "boxIndex": 0)", R"(, "enclosures": [{"boxIndex": 0, "bays": 8, "serialNumber": "E0"}])"));
    reenumerate();
    // Establishes the starting point: with the box readable, the controller already leaves this
    // tape alone.
    ASSERT_TRUE(devicesOfType(ATTR_VALUE_TYPE_TAPE_DRIVE).empty());
    failBmic("ctl0", 0x65, {5, 0x24, 0}, 1);
    // Performing the operation by hand gives access to its result, which a reenumeration does not
    // hand back here.
    const Core::OperationReturn result =
        firstController()->Perform(Core::DeviceOperationPtr(new Operations::DiscoverTapeDrive()));
    EXPECT_FALSE(result.IsSuccess());
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_TAPE_DRIVE).empty());
}

// On a parallel bus a box position that fails otherwise than as empty may hold a cage: whichever
// position fails, and however, the controller's visit places no tape and answers failure, rather
// than placing the cage's tape 33 as its own.
TEST(DiscoverTapeDrive, AParallelBusControllerThatCannotReadABoxPositionPlacesNoTapeAndSaysSo)
{
    attachTapeDiscovery();
    // With 32 drives per bus the first bus covers numbers 0 to 31, so tape 33 lies beyond it.
    loadFleet(simctl001With(R"(, "sas": false, "protocolChipCount": 2, "drivesPerBus": 32,
        "enclosures": [{"boxIndex": 1, "selector": 0, "vendorId": "QUARN", "productId": "KERRIN  x7x",
                        "serialNumber": "E1"}],
        "tapeDrives": [{"number": 33, "vendorId": "QUARN", "productId": "ULTRIUM 5", "serialNumber": "SIMTAPE33"}])"));
    reenumerate();
    Core::DevicePtr controller = firstController();
    ASSERT_TRUE(devicesOfType(ATTR_VALUE_TYPE_TAPE_DRIVE).empty()) << "the cage's tape is placed as the controller's";
    const sweep::RequestKey boxRead{"ctl0", OSTREL_CONTROL_BMIC, 0x65};
    // The counter picks which matching box read is hit, starting at 0, so each round fails a
    // different position while the other reads go through.
    for (uint32_t refused = 0; refused < 4; ++refused) {
        // A hardware error, or no answer at all: neither says that the position is empty.
        for (const auto kind : {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition}) {
            SCOPED_TRACE("box position " + std::to_string(refused) + ", " + sweep::kindName(kind));
            sweep::injectAt(boxRead, refused, kind);
            const Core::OperationReturn result =
                controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverTapeDrive()));
            // Faults are cleared before the checks so that the next round starts with its own
            // fault alone.
            OstrelSim::clearFaults();
            EXPECT_FALSE(result.IsSuccess());
            EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_TAPE_DRIVE).empty());
        }
    }
}

} // namespace
