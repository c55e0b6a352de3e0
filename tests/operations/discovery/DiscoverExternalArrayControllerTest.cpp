/*
 * Tests how external array controllers behind a simulated controller are found and described.
 * Discovery lists the devices, identifies each external controller through the controller in front
 * of it, and then reads an identification page from the external controller itself for its two
 * addresses. The tests replace one of these three sources at a time with a scripted reply or a
 * fault and look at the attributes or at the commands sent. The outcomes differ by source: a
 * failed listing counts as no devices, a failed identify ends the walk, and a failed page costs
 * only the addresses.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/DiscoverExternalArrayController.h"
#include "operations/discovery/SchemaHooks.h"

#include "commands/payloads/PhysicalDriveStatus.h"
#include "schema/ArrayController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// Sent to the controller in front, and answered with a _PHYSICAL_DRIVE_STATUS that gives identity,
// ports and paths.
constexpr uint8_t identifyOpcode = 0x15;
// Sent to the external controller itself, which is why the tests match it on "ctl0/target0" and
// not on "ctl0".
constexpr uint8_t inquiryOpcode = 0x12;
constexpr uint8_t reportPhysicalLunsOpcode = 0xC3;

void attachExternalDiscovery()
{
    Operations::InstallSchemaHooks();
    attachOnArrayControllers<Operations::DiscoverExternalArrayController>(
        OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS);
}

// SIMCTL001 with a drive (LUN type 0) and the given targets behind it.
std::string controllerWith(const std::string &targets, const std::string &more = "")
{
    // The drive is there to be passed over: the tests expect only external controllers among the
    // children. Further keys have to begin with a comma.
    return simctl001With(R"(, "physicalDrives": [{"number": 0}], "targets": [)" + targets + "]" + more);
}

// An external controller whose address carries the target number in byte 4 and, in bytes 6 and 7,
// the device number by which the simulated controller identifies it.
std::string external(int number, const std::string &more = "")
{
    // Sixteen hexadecimal digits and the terminating zero. For number 9 the address is
    // 0000000009000941. A number above 255 would need more than two digits and be cut off by
    // snprintf.
    char address[17];
    std::snprintf(address, sizeof address, "00000000%02X00%02X41", number, number);
    return R"({"kind": "controller", "address": ")" + std::string(address) + "\"" + more + "}";
}

std::string statusOf(const Core::OperationReturn &result)
{
    return result.GetAttribute(ATTR_NAME_STATUS).c_str();
}

// Repeats the walk alone, through the operation attached to the controller, so
// attachExternalDiscovery has to come first. It returns the result, which a reenumeration does not
// hand to the test.
Core::OperationReturn discoverAgain()
{
    const Core::DevicePtr controller = firstController();
    return controller->Perform(controller->GetOperation(OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS));
}

// Two external controllers are added in the order listed, the first with each optional key and the
// second with none, so that both present and absent attributes are seen.
TEST(DiscoverExternalArrayController, AddsEachListedControllerWithItsIdentityAndAddresses)
{
    loadFleet(controllerWith(external(9, R"(, "vendorId": "SIMVEND", "productId": "QEV3100x",
            "firmwareRevision": "4.10", "port": "1E", "wwid": "500143800a1b3c00", "tbmAddress": "10010002",
            "enclosureAddress": "500143800a1b3c40", "paths": [{"port": "1E", "box": 1}, {"port": "2E", "box": 1}],
            "activePath": 1)") +
                             "," + external(12)));
    attachExternalDiscovery();
    reenumerate();

    const Core::DevicePtr controller = firstController();
    ASSERT_EQ(childIds(controller), (std::vector<std::string>{"AC:SIMCTL001,EAC:9", "AC:SIMCTL001,EAC:12"}));
    const Core::DevicePtr first = *controller->BeginChildren();
    // The TBM address is four bytes written in decimal: 10010002 is 0x10, 0x01, 0x00 and 0x02,
    // hence 16.1.0.2. Active path 1 is the second path, so the active port is 2E although the
    // controller port is 1E.
    const struct {
        const char *name;
        std::string value;
    } expected[] = {
        {ATTR_NAME_TYPE, ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER},
        {ATTR_NAME_DEVICE_NUMBER, "9"},
        {ATTR_NAME_VENDOR_ID, "SIMVEND "},
        {ATTR_NAME_PRODUCT_ID, "QEV3100x        "},
        {ATTR_NAME_FIRMWARE_REVISION, "4.10"},
        {ATTR_NAME_CONTROLLER_PORT, "1E"},
        {ATTR_NAME_WWID, "500143800A1B3C00"},
        {ATTR_NAME_ACTIVE_PORT, "2E"},
        {ATTR_NAME_TBM_ADDRESS, "16.1.0.2"},
        {ATTR_NAME_ENCLOSURE_ADDRESS, "500143800A1B3C40"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(attributeOrAbsent(first, e.name), e.value) << e.name;
    // Without an enclosure address in its page, the second has none.
    EXPECT_EQ(attributeOrAbsent(*++controller->BeginChildren(), ATTR_NAME_ENCLOSURE_ADDRESS), "(absent)");

    // A second enumeration must neither double the children nor replace them, which the pointer
    // comparison shows for the first.
    reenumerate();
    EXPECT_EQ(childIds(controller), (std::vector<std::string>{"AC:SIMCTL001,EAC:9", "AC:SIMCTL001,EAC:12"}));
    EXPECT_EQ(controller->BeginChildren()->get(), first.get());
}

// Scripts the identify reply so that the port, the map of present paths and the active path can be
// set to values that do not fit together.
TEST(DiscoverExternalArrayController, TakesThePortsFromTheIdentifyReply)
{
    struct Case {
        const char *name;
        const char *port;
        uint8_t presentMap;
        uint8_t activePath;
        std::string controllerPort;
        std::string activePort;
    };
    // The map has one bit per path. 0x03 has paths 0 and 1, so active path 1 names 2E. 0x01 has
    // path 0 alone, so active path 1 names nothing. With 0xFF all eight paths are present, but
    // they are numbered 0 to 7 and path 8 is still out of range.
    const Case cases[] = {
        {"two blanks name no port", "  ", 0x03, 1, "(absent)", "2E"},
        {"question marks name an unknown port", "??", 0x03, 1, ATTR_VALUE_CONTROLLER_PORT_UNKNOWN, "2E"},
        {"an active path that is not present", "1E", 0x01, 1, "1E", "(absent)"},
        {"path 8 is past the eight paths", "1E", 0xFF, 8, "1E", "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(controllerWith(external(9)));
        _PHYSICAL_DRIVE_STATUS reply{};
        // Two characters are copied without a terminating zero, as the field is a fixed pair.
        std::memcpy(reply.sPhysicalPort, c.port, 2);
        reply.bRedundantPathPresentMap = c.presentMap;
        reply.bActivePathNumber = c.activePath;
        // Two characters for each path, one after the other: path 0 is 1E and path 1 is 2E.
        std::memcpy(reply.sMultiPathPort1, "1E2E", 4);
        answerBmic("ctl0", identifyOpcode, reply);
        attachExternalDiscovery();
        reenumerate();
        const Core::DeviceList found = devicesOfType(ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(attributeOrAbsent(*found.begin(), ATTR_NAME_CONTROLLER_PORT), c.controllerPort);
        EXPECT_EQ(attributeOrAbsent(*found.begin(), ATTR_NAME_ACTIVE_PORT), c.activePort);
    }
}

// A descriptor of the identification page: binary code set, the designator type, its bytes.
std::vector<uint8_t> descriptor(uint8_t type, std::vector<uint8_t> designator)
{
    // The length takes a single byte, so a designator may have at most 255 bytes.
    std::vector<uint8_t> bytes = {0x01, type, 0x00, static_cast<uint8_t>(designator.size())};
    bytes.insert(bytes.end(), designator.begin(), designator.end());
    return bytes;
}

// Fills the designator with 0x50 and sets only its last byte, so that the address found tells
// which designator it came from: naa(2) reads 5050505050505002. The length must not be 0, because
// the last byte is written through back().
std::vector<uint8_t> naa(uint8_t last, std::size_t length = 8)
{
    std::vector<uint8_t> bytes(length, 0x50);
    bytes.back() = last;
    return descriptor(3, bytes);
}

// Builds a vendor designator with the address starting at byte 16, after zeros. The length must be
// at least 16, or the unsigned subtraction wraps around.
std::vector<uint8_t> tbm(std::size_t length, std::vector<uint8_t> address)
{
    // A designator too short for the address holds what of it fits.
    std::vector<uint8_t> bytes(length, 0);
    // A length of 20 holds all four address bytes, while 19 holds only the first three.
    const std::size_t fits = std::min(address.size(), length - 16);
    std::copy(address.begin(), address.begin() + static_cast<long>(fits), bytes.begin() + 16);
    return descriptor(0, bytes);
}

// Puts the descriptors behind the four-byte header of SCSI page 0x83, the device identification
// page.
std::vector<uint8_t> page(const std::vector<std::vector<uint8_t>> &descriptors)
{
    std::vector<uint8_t> bytes = {0x0C, 0x83, 0x00, 0x00};
    for (const auto &d : descriptors)
        bytes.insert(bytes.end(), d.begin(), d.end());
    // Known only once the descriptors are in place, and it does not count the header. Two 8-byte
    // designators and one of 16 bytes make 12 + 12 + 20 = 44. Only the low byte of the length is
    // written, so the descriptors together must stay below 256 bytes.
    bytes[3] = static_cast<uint8_t>(bytes.size() - 4);
    return bytes;
}

// The page names the external controller first and its enclosure later, so the enclosure address
// depends on counting designators, while the TBM address depends on their length.
TEST(DiscoverExternalArrayController, ReadsItsAddressesFromTheIdentificationPage)
{
    struct Case {
        const char *name;
        std::vector<std::vector<uint8_t>> descriptors;
        std::string tbmAddress;
        std::string enclosureAddress;
    };
    // Only 8-byte NAA designators count. The first never names the enclosure and each later one
    // replaces the address before it, so 1, 2, 3 end with 3. If the 16-byte one counted, the third
    // case would still give 3, but a single 8-byte one after it would do too. A TBM address needs
    // 16 + 4 = 20 bytes, and the 24-byte designator shows that longer ones are read at the same
    // place.
    const Case cases[] = {
        {"the second 8-byte NAA designator is the enclosure's",
         {naa(1), naa(2), naa(3, 16)},
         "(absent)",
         "5050505050505002"},
        {"one NAA designator names no enclosure", {naa(1), tbm(20, {10, 0, 0, 7})}, "10.0.0.7", "(absent)"},
        {"a 16-byte NAA designator neither counts nor names",
         {naa(1, 16), naa(2), naa(3)},
         "(absent)",
         "5050505050505003"},
        {"the last of several NAA designators wins", {naa(1), naa(2), naa(3)}, "(absent)", "5050505050505003"},
        {"a vendor designator of 19 bytes has no TBM address",
         {tbm(19, {10, 0, 0, 7}), naa(1), naa(2)},
         "(absent)",
         "5050505050505002"},
        {"the last TBM designator wins",
         {tbm(20, {10, 0, 0, 7}), tbm(24, {192, 168, 1, 255})},
         "192.168.1.255",
         "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(controllerWith(external(9)));
        // Each inquiry to the first target is answered with this page. Identify goes to "ctl0" and
        // is not touched, so the device is still found.
        OstrelSim::ScriptedReply scripted;
        scripted.match.device = "ctl0/target0";
        scripted.match.code = inquiryOpcode;
        scripted.data = page(c.descriptors);
        scripted.times = OstrelSim::kAlways;
        OstrelSim::scriptReply(scripted);
        attachExternalDiscovery();
        reenumerate();
        const Core::DeviceList found = devicesOfType(ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(attributeOrAbsent(*found.begin(), ATTR_NAME_TBM_ADDRESS), c.tbmAddress);
        EXPECT_EQ(attributeOrAbsent(*found.begin(), ATTR_NAME_ENCLOSURE_ADDRESS), c.enclosureAddress);
    }
}

// The identity comes from the identify reply and outlives a failed page. The TBM address stays
// absent although the fleet configures one, since the page was its only source.
TEST(DiscoverExternalArrayController, AControllerWhosePageFailsKeepsItsIdentity)
{
    loadFleet(controllerWith(external(9, R"(, "productId": "QEV3100x", "tbmAddress": "0a000007")")));
    OstrelSim::Fault fault;
    fault.match.device = "ctl0/target0";
    fault.match.code = inquiryOpcode;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    fault.times = OstrelSim::kAlways;
    // In place before the first enumeration, so the device is never seen with addresses that could
    // linger from an earlier run.
    OstrelSim::injectFault(fault);
    attachExternalDiscovery();
    reenumerate();

    const Core::DeviceList found = devicesOfType(ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(attribute(*found.begin(), ATTR_NAME_PRODUCT_ID), "QEV3100x        ");
    EXPECT_EQ(attributeOrAbsent(*found.begin(), ATTR_NAME_TBM_ADDRESS), "(absent)");
}

TEST(DiscoverExternalArrayController, AControllerThatCannotBeIdentifiedEndsTheWalkWithItsFailure)
{
    // The middle controller's target number names no device of the simulated controller.
    loadFleet(
        controllerWith(external(9) + R"(, {"kind": "controller", "address": "000000000B000A41"}, )" + external(12)));
    attachExternalDiscovery();
    reenumerate();
    // The enumeration above has already walked the list once. Clearing the log leaves the commands
    // of the second walk alone to be counted.
    OstrelSim::clearRequestLog();

    const Core::OperationReturn result = discoverAgain();
    EXPECT_EQ(statusOf(result), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_SCSI_ASC).c_str()), "36");
    const std::vector<uint8_t> sent = bmicOpcodesTo("ctl0");
    // Controller 9 and the one that fails. Controller 12 stands after them and is not asked, so it
    // is missing from the children too.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), identifyOpcode), 2);
    EXPECT_EQ(childIds(firstController()), (std::vector<std::string>{"AC:SIMCTL001,EAC:9"}));
}

// A listing that the controller refuses gives an empty result and success, so a controller without
// this command does not spoil the discovery.
TEST(DiscoverExternalArrayController, AControllerThatCannotListItsLunsHasNoneAndNoFailure)
{
    loadFleet(controllerWith(external(9)));
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.code = reportPhysicalLunsOpcode;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
    attachDiscovery();
    reenumerate();

    const Core::DevicePtr controller = firstController();
    // Made here because attachDiscovery is used without the attachment of this operation.
    const Core::OperationReturn result =
        controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverExternalArrayController()));
    EXPECT_EQ(statusOf(result), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER).empty());
}

// Calls the filter directly on an enumerated controller whose location is then changed, so the
// answer depends on location and SAS support alone.
TEST(DiscoverExternalArrayController, IsOfferedOnLocalControllersWithTheSASFeatures)
{
    struct Case {
        const char *name;
        const char *fleetKeys;
        const char *location;
        bool available;
        const char *reason;
    };
    // The last case lacks both a location and the SAS features and still gets the reason "not
    // applicable", which shows that the location is judged before the features.
    const Case cases[] = {
        {"a local SAS controller", "", ATTR_VALUE_LOCATION_LOCAL, true, ""},
        {"a local controller without the SAS features", R"(, "sas": false)", ATTR_VALUE_LOCATION_LOCAL, false,
         ATTR_VALUE_UNAVAILABLE_REASON_SAS_FEATURES_NOT_SUPPORTED},
        {"a remote controller", "", ATTR_VALUE_LOCATION_REMOTE, false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"a controller without a location", R"(, "sas": false)", nullptr, false,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(simctl001With(c.fleetKeys));
        attachDiscovery();
        reenumerate();
        const Core::DevicePtr controller = firstController();
        // A null location stands for a missing attribute, so the one that enumeration may have set
        // is removed.
        if (c.location == nullptr)
            controller->RemoveAttribute(ATTR_NAME_LOCATION);
        else
            controller->SetAttribute(Core::Attribute(ATTR_NAME_LOCATION, c.location));
        const Core::FilterReturn answer = Operations::DiscoverExternalArrayController().GetFilter()->Apply(controller);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        EXPECT_EQ(std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()), c.reason);
    }
}

} // namespace
