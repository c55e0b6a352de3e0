/*
 * Checks how expanders are found and hung below array controllers and enclosures, using a
 * simulated fleet. The device listing of the controller supplies the candidates, an identify
 * command to each supplies identity and box index, and the box index decides whether an expander
 * belongs to the controller or to an enclosure. Some tests use the operation attached to
 * controllers through reenumeration, others perform a fresh one on a device they choose. Faults
 * and scripted replies are set after the fleet is loaded, and the request log shows how far a
 * search went.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverExpander.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/SchemaHooks.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "commands/payloads/PhysicalDriveStatus.h"
#include "schema/ArrayController.h"
#include "schema/ModRoot.h"
#include "schema/StorageEnclosure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// The command whose reply is laid out as _PHYSICAL_DRIVE_STATUS. The tests count it to see how
// many expanders were asked.
constexpr uint8_t identifyOpcode = 0x15;
// The command that lists the devices behind a controller, matched by the tests both in the log and
// in a fault.
constexpr uint8_t reportPhysicalLunsOpcode = 0xC3;

// Controller discovery as the flash engine attaches it, and expander discovery on array
// controllers; with the schema hooks of module start, so that identify requests are numbered for
// SAS controllers.
void attachExpanderDiscovery()
{
    Operations::InstallSchemaHooks();
    attachOnArrayControllers<Operations::DiscoverExpander>(OPERATION_DISCOVER_EXPANDERS);
}

// SIMCTL001 with the given devices behind it outside any enclosure and the given controller keys.
std::string controllerWith(const std::string &targets, const std::string &more = "")
{
    // The extra keys follow the closing bracket of the targets, so they have to begin with a comma
    // of their own.
    return simctl001With(R"(, "targets": [)" + targets + "]" + more);
}

// Performs a new operation directly, so the device needs none attached. This is how enclosures are
// searched here, since the attachment covers array controllers only.
Core::OperationReturn discoverBelow(const Core::DevicePtr &device)
{
    return device->Perform(Core::DeviceOperationPtr(new Operations::DiscoverExpander()));
}

// Copies the text out of the result, so that a comparison with a vocabulary constant compares
// contents and not pointers.
std::string statusOf(const Core::OperationReturn &result)
{
    return result.GetAttribute(ATTR_NAME_STATUS).c_str();
}

// Of all the devices in the fleet exactly one may become an expander below the controller, and a
// second enumeration must keep it.
TEST(DiscoverExpander, AddsTheControllersOwnExpandersWithTheirIdentityAndActivePath)
{
    // Beside the expander: a SEP, an expander whose address is no physical-device address, and an
    // enclosure's expander (box index 0), none of which is the controller's.
    loadFleet(controllerWith(R"(
        {"kind": "expander", "number": 300, "vendorId": "SIMVEND", "productId": "SAS EXPANDER",
         "firmwareRevision": "2.04", "port": "2I", "box": 5, "wwid": "500143800000e300",
         "paths": [{"port": "2I", "box": 5}, {"port": "3I", "box": 6}], "activePath": 1},
        {"kind": "sep", "number": 301, "productId": "Z9400"},
        {"kind": "expander", "address": "0000000100002d41", "productId": "LOGICAL"})",
                             R"(, "multiPath": true,
        "enclosures": [{"boxIndex": 0, "expanders": [{"number": 258, "productId": "ENCLOSURE EXP"}]}])"));
    attachExpanderDiscovery();
    reenumerate();

    const Core::DeviceList found = devicesOfType(ATTR_VALUE_TYPE_EXPANDER);
    ASSERT_EQ(found.size(), 1u);
    const Core::DevicePtr expander = *found.begin();
    EXPECT_EQ(expander->GetParent().get(), firstController().get());
    // Vendor and product keep the blanks that pad them to 8 and 16 characters, and the WWID comes
    // back in capitals. Path numbers start at 0, so active path 1 is the second path, port 3I and
    // box 6, while port and box stay 2I and 5.
    const struct {
        const char *name;
        std::string value;
    } expected[] = {
        {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,E:300"},
        {ATTR_NAME_PORT, "2I"},
        {ATTR_NAME_BOX, "5"},
        {ATTR_NAME_VENDOR_ID, "SIMVEND "},
        {ATTR_NAME_PRODUCT_ID, "SAS EXPANDER    "},
        {ATTR_NAME_FIRMWARE_REVISION, "2.04"},
        {ATTR_NAME_WWID, "500143800000E300"},
        {ATTR_NAME_ACTIVE_PATH_PORT, "3I"},
        {ATTR_NAME_ACTIVE_PATH_BOX, "6"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(attributeOrAbsent(expander, e.name), e.value) << e.name;

    // Comparing the pointers shows that the known device stays in the tree and is not replaced by
    // an equal one, which holders of the old pointer would notice.
    reenumerate();
    const Core::DeviceList again = devicesOfType(ATTR_VALUE_TYPE_EXPANDER);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.begin()->get(), expander.get());
}

// Scripts an identify reply with different text in the model and serial number fields, to tell
// which field each attribute is read from. The vendor is the first 8 characters of the model, and
// the product the first 16 of the serial number, "SERIAL FIELD ID " with its last blank.
TEST(DiscoverExpander, TakesTheProductIdFromWhereADrivesSerialNumberStands)
{
    loadFleet(controllerWith(R"({"kind": "expander", "number": 7})"));
    _PHYSICAL_DRIVE_STATUS reply{};
    const char model[] = "SIMVEND MODEL FIELD     ";
    const char serial[] = "SERIAL FIELD ID OF FORTY CHARACTERS";
    // One less than the array size leaves out the terminating zero, so the fields hold text
    // without an end mark.
    std::copy(model, model + sizeof model - 1, reply.sDriveModel);
    std::copy(serial, serial + sizeof serial - 1, reply.sDriveSerialNumber);
    // The zeroed reply would otherwise carry box index 0, which marks an expander as an
    // enclosure's, and the controller would not take it.
    reply.bBoxIndex = 255;
    answerBmic("ctl0", identifyOpcode, reply);
    attachExpanderDiscovery();
    reenumerate();

    const Core::DeviceList found = devicesOfType(ATTR_VALUE_TYPE_EXPANDER);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(attribute(*found.begin(), ATTR_NAME_VENDOR_ID), "SIMVEND ");
    EXPECT_EQ(attribute(*found.begin(), ATTR_NAME_PRODUCT_ID), "SERIAL FIELD ID ");
}

// An enclosure gets the expanders with its own box index and no others. Expander 5, which stands
// outside any enclosure, turns up in none of the cases.
TEST(DiscoverExpander, AnEnclosureTakesTheExpandersOfItsBoxIndex)
{
    struct Case {
        const char *name;
        Common::Any boxIndex;
        std::vector<std::string> found;
    };
    // The index is read as an unsigned char. The text "3" is of another type and counts as 0, so
    // that enclosure gets expander 258 and not 259 and 260.
    const Case cases[] = {
        {"box index 3", Common::Any(static_cast<unsigned char>(3)), {"AC:SIMCTL001,E:259", "AC:SIMCTL001,E:260"}},
        {"box index 0", Common::Any(static_cast<unsigned char>(0)), {"AC:SIMCTL001,E:258"}},
        {"a box index held as text reads as 0", Common::Any(Common::string("3")), {"AC:SIMCTL001,E:258"}},
        {"a box index without expanders", Common::Any(static_cast<unsigned char>(7)), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(controllerWith(R"({"kind": "expander", "number": 5})",
                                 R"(, "enclosures": [{"boxIndex": 0, "expanders": [{"number": 258}]},
                                     {"boxIndex": 3, "expanders": [{"number": 259}, {"number": 260}]}])"));
        attachExpanderDiscovery();
        reenumerate();
        const Core::DevicePtr enclosure = enclosureBelow(firstController(), c.boxIndex);
        EXPECT_TRUE(discoverBelow(enclosure).IsSuccess());
        EXPECT_EQ(childIds(enclosure), c.found);
    }
}

// The enclosure hangs below a storage system and not below an array controller, so the ids start
// with the storage system's and the listing is sent to its own device. Expander 301 has box index
// 1 and is left out.
TEST(DiscoverExpander, AStorageSystemsEnclosureIsSearchedThroughTheStorageSystem)
{
    loadFleet(box1With(R"(
            {"boxIndex": 0, "expanders": [{"number": 300, "productId": "BOX EXPANDER", "firmwareRevision": "0.90"}]},
            {"boxIndex": 1, "expanders": [{"number": 301}]})"));
    const Core::DevicePtr enclosure = storageSystemEnclosure();
    ASSERT_TRUE(enclosure.get() != nullptr);
    OstrelSim::clearRequestLog();

    EXPECT_TRUE(discoverBelow(enclosure).IsSuccess());
    ASSERT_EQ(childIds(enclosure), (std::vector<std::string>{"SS:BOX1,E:300"}));
    const Core::DevicePtr expander = *enclosure->BeginChildren();
    EXPECT_EQ(attribute(expander, ATTR_NAME_PRODUCT_ID), "BOX EXPANDER    ");
    EXPECT_EQ(attribute(expander, ATTR_NAME_FIRMWARE_REVISION), "0.90");
    // The storage system's own controller has no multipath: no active path is named.
    EXPECT_EQ(attributeOrAbsent(expander, ATTR_NAME_ACTIVE_PATH_PORT), "(absent)");
    // Held in a variable because both iterators given to any_of must come from the same vector.
    const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const OstrelSim::LogEntry &entry) {
        return entry.opcode == reportPhysicalLunsOpcode && entry.device == "box0";
    }));
}

// The search stops at the first expander that cannot be identified, keeps what it had added
// before, and returns the failure of that command.
TEST(DiscoverExpander, AnExpanderThatCannotBeIdentifiedEndsTheSearchWithItsFailure)
{
    // The middle expander's address carries no device number: it is listed, but the controller
    // knows no device by the number read from it.
    loadFleet(controllerWith(R"(
        {"kind": "expander", "number": 1},
        {"kind": "expander", "address": "0000000000000200"},
        {"kind": "expander", "number": 3})"));
    attachExpanderDiscovery();
    reenumerate();
    const Core::DevicePtr controller = firstController();
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result = controller->Perform(controller->GetOperation(OPERATION_DISCOVER_EXPANDERS));

    EXPECT_EQ(statusOf(result), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_SCSI_ASC).c_str()), "36");
    const std::vector<uint8_t> sent = bmicOpcodesTo("ctl0");
    // One identify for expander 1 and one for the expander that fails. A third would mean that the
    // search went on to expander 3.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), identifyOpcode), 2);
    EXPECT_EQ(childIds(controller), (std::vector<std::string>{"AC:SIMCTL001,E:1"}));
}

// A failed listing is treated unlike a failed identify: it counts as having no devices, so the
// operation succeeds and adds nothing.
TEST(DiscoverExpander, AControllerThatCannotListItsDevicesHasNoExpandersAndNoFailure)
{
    loadFleet(controllerWith(R"({"kind": "expander", "number": 1})"));
    // Expander discovery is left out here, so the enumeration adds no expander that the final
    // check would then find.
    attachDiscovery();
    reenumerate();
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.code = reportPhysicalLunsOpcode;
    // Status 2 is SCSI's CHECK CONDITION, the status that sense data goes with.
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);

    const Core::DevicePtr controller = firstController();
    EXPECT_EQ(statusOf(discoverBelow(controller)), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(childIds(controller).empty());
}

// With only a root above the enclosure there is no controller or storage system to send commands
// through, so the operation fails and adds no child.
TEST(DiscoverExpander, AnEnclosureOutsideAnyControllerFails)
{
    const Core::DevicePtr root = (new Schema::ModRoot())->GetSharedThis();
    const Core::DevicePtr enclosure = enclosureBelow(root, Common::Any(static_cast<unsigned char>(0)));
    EXPECT_EQ(statusOf(discoverBelow(enclosure)), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_TRUE(childIds(enclosure).empty());
}

// Asks the filter alone, on devices built by hand, so neither a fleet nor an enumeration is
// needed.
TEST(DiscoverExpander, IsOfferedWhereEnclosureProcessorsAreLookedFor)
{
    struct Case {
        const char *name;
        Core::DevicePtr device;
        bool available;
        const char *reason;
    };
    Core::DevicePtr remote(new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "T"));
    remote->SetAttribute(Core::Attribute(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE));
    Core::DevicePtr unnumbered(new Schema::StorageEnclosure(1, "ENC", "ENC", 0));
    // The filter turns away only particular devices. A root is neither a remote controller nor an
    // enclosure lacking a box index, so it passes, and an available answer carries no reason.
    const Case cases[] = {
        {"remote controller", remote, false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"enclosure without a box index", unnumbered, false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"any other device", (new Schema::ModRoot())->GetSharedThis(), true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::FilterReturn answer = Operations::DiscoverExpander().GetFilter()->Apply(c.device);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        EXPECT_EQ(std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()), c.reason);
    }
}

} // namespace
