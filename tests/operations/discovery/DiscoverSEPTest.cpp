/*
 * Checks how SEPs are found, identified and described below controllers, enclosures and storage
 * systems. Tests either re-enumerate a simulated fleet with SEP discovery attached to array
 * controllers, or build an enclosure by hand and perform the operation on it; those on
 * availability just apply the operation's filter. A controller takes the SEPs outside any
 * enclosure, an enclosure those of its own box index. What a SEP shows comes from its identify
 * reply, its subcomponent list or its diagnostic pages, so one test replaces the identify reply
 * with bytes of its own. The operation must be attached before the re-enumeration.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverSEP.h"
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
#include <iterator>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// Used both to replace the identify reply and to count how many identifies were sent.
constexpr uint8_t identifyOpcode = 0x15;

// Controller discovery as the flash engine attaches it, and SEP discovery on array controllers
// after the information read; with the schema hooks of module start, so that identify requests
// are numbered for SAS controllers.
void attachSEPDiscovery()
{
    Operations::InstallSchemaHooks();
    attachOnArrayControllers<Operations::DiscoverSEP>(OPERATION_DISCOVER_SEPS);
}

// One SAS controller, SIMCTL001, with the given SEPs outside any enclosure and the given
// controller keys.
std::string controllerWith(const std::string &seps, const std::string &more = "")
{
    // The further keys follow the closed SEP list directly, so they have to begin with a comma. An
    // empty first argument gives an empty list.
    return simctl001With(R"(, "seps": [)" + seps + "]" + more);
}

Core::DeviceList seps()
{
    return devicesOfType(ATTR_VALUE_TYPE_SEP);
}

void put(char *field, std::size_t width, const std::string &text)
{
    // Short text is filled up with zero bytes, not blanks, and long text is cut at the width
    // without a terminator. An empty port thus becomes two zero bytes, which differs from the port
    // of two blanks tested below.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

TEST(DiscoverSEP, AddsTheControllersOwnSEPsWithTheirIdentityPathAndVersions)
{
    loadFleet(controllerWith(
        R"(
        {"number": 5, "vendorId": "SIMVEND", "productId": "Qev26", "firmwareRevision": "1.20", "port": "1E", "box": 3,
         "wwid": "500143800000ab05", "paths": [{"port": "1E", "box": 3}, {"port": "2E", "box": 4}], "activePath": 1,
         "subcomponents": [{"kind": 6, "version": "1.00"}, {"kind": 6, "version": "1.02"}, {"kind": 3, "version": "----"}]})",
        R"(, "multiPath": true, "enclosures": [{"boxIndex": 0, "seps": [{"number": 256, "productId": "Qev26"}]}])"));
    attachSEPDiscovery();
    reenumerate();

    // The enclosure's processor (box index 0) is not the controller's.
    const Core::DeviceList found = seps();
    ASSERT_EQ(found.size(), 1u);
    const Core::DevicePtr sep = *found.begin();
    EXPECT_EQ(sep->GetParent()->GetAttribute(ATTR_NAME_TYPE), ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    const struct {
        const char *name;
        std::string value;
    } expected[] = {
        {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:5"},
        {ATTR_NAME_DEVICE_NUMBER, "5"},
        {ATTR_NAME_PORT, "1E"},
        {ATTR_NAME_BOX, "3"},
        {ATTR_NAME_VENDOR_ID, "SIMVEND "},
        {ATTR_NAME_PRODUCT_ID, "Qev26           "},
        {ATTR_NAME_FIRMWARE_REVISION, "1.20"},
        {ATTR_NAME_WWID, "500143800000AB05"},
        {ATTR_NAME_ACTIVE_PATH_PORT, "2E"},
        {ATTR_NAME_ACTIVE_PATH_BOX, "4"},
        {ATTR_NAME_SEP_VERSION, "(1) 1.20"},
        {ATTR_NAME_POWER_SUPPLY_VERSION, "(1) 1.00, (2) 1.02"},
        // A version without digits or points is no version.
        {ATTR_NAME_HMM_VERSION, "(absent)"},
        {ATTR_NAME_BPM_VERSION, "(absent)"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(attributeOrAbsent(sep, e.name), e.value) << e.name;

    reenumerate();
    const Core::DeviceList again = seps();
    ASSERT_EQ(again.size(), 1u);
    // The second enumeration has to keep the known device instead of replacing it. Since sep still
    // holds the first object, a new one could not have the same address by chance.
    EXPECT_EQ(again.begin()->get(), sep.get());
}

// Positions 0 to 12 of the configuration page: power supplies at 3, the first fan module at 4,
// nothing at port A's link module (6), one link module at port B's (12).
const char *const elementTypes = R"("elementTypes": [
    {"type": 1, "count": 0}, {"type": 2, "count": 0}, {"type": 14, "count": 0},
    {"type": 2, "elements": ["1.02 power", "1.03 power"]},
    {"type": 3, "count": 1, "overall": "2.00 fans"}, {"type": 3, "count": 0}, {"type": 7, "count": 0},
    {"type": 0, "count": 0}, {"type": 0, "count": 0}, {"type": 0, "count": 0}, {"type": 0, "count": 0},
    {"type": 0, "count": 0}, {"type": 7, "elements": ["3.10 module"]}])";

TEST(DiscoverSEP, ReadsTheDiagnosticPagesOfTheEnclosuresThatHaveThem)
{
    // The two SEPs have the same pages and firmware and differ just in the blanks of the product
    // id, so a difference in the result can come from the product lookup alone.
    loadFleet(controllerWith(
        std::string(R"({"number": 1, "productId": "716SASKR305B", "firmwareRevision": "1.50", )") + elementTypes +
        R"(}, {"number": 2, "productId": "716 SAS KR305B", "firmwareRevision": "1.50", )" + elementTypes + "}"));
    attachSEPDiscovery();
    reenumerate();

    const Core::DevicePtr known = deviceWith(ATTR_VALUE_TYPE_SEP, ATTR_NAME_DEVICE_NUMBER, "1");
    ASSERT_TRUE(known.get() != nullptr);
    const std::string absent = "(absent)";
    const struct {
        const char *name;
        std::string value;
    } expected[] = {
        {ATTR_NAME_SEP_VERSION, "(1) 1.50"},
        {ATTR_NAME_POWER_SUPPLY_VERSION, "(1) 1.02, (2) 1.03"},
        {ATTR_NAME_FAN_MODULE_1_VERSION, "(1) 2.00"},
        {ATTR_NAME_FAN_MODULE_2_VERSION, absent},
        // Port A's missing link module takes port B's version.
        {ATTR_NAME_PORT_A_ENCLOSURE_LINK_MODULE_VERSION, "(1) 3.10"},
        {ATTR_NAME_PORT_B_ENCLOSURE_LINK_MODULE_VERSION, "(1) 3.10"},
        {ATTR_NAME_DRIVE_BAY_VERSION, absent},
    };
    for (const auto &e : expected)
        EXPECT_EQ(attributeOrAbsent(known, e.name), e.value) << e.name;

    // The version table spells the product without blanks; the flash table's spelling is not in it.
    const Core::DevicePtr other = deviceWith(ATTR_VALUE_TYPE_SEP, ATTR_NAME_DEVICE_NUMBER, "2");
    ASSERT_TRUE(other.get() != nullptr);
    EXPECT_EQ(attributeOrAbsent(other, ATTR_NAME_SEP_VERSION), absent);
    EXPECT_EQ(attributeOrAbsent(other, ATTR_NAME_POWER_SUPPLY_VERSION), absent);
}

// The identify reply of the one SEP, as a test writes it.
struct IdentifyFields {
    // A test case names the leading fields it needs; the rest keep these values, so by default no
    // path is marked present.
    const char *port = "1E";
    uint8_t box = 1;
    uint8_t presentMap = 0;
    uint8_t activePath = 0;
};

_PHYSICAL_DRIVE_STATUS identifyReply(const IdentifyFields &fields)
{
    _PHYSICAL_DRIVE_STATUS reply{};
    put(reply.sDriveModel, sizeof reply.sDriveModel, "SIMVEND Z9400           ");
    put(reply.sPhysicalPort, sizeof reply.sPhysicalPort, fields.port);
    reply.bPhysicalBox = fields.box;
    // Box index 255 puts the SEP outside any enclosure. With a real index such as 0 the controller
    // would not take it as its own, and the tests would find none.
    reply.bBoxIndex = 255;
    reply.bRedundantPathPresentMap = fields.presentMap;
    reply.bActivePathNumber = fields.activePath;
    for (int path = 0; path < 8; ++path) {
        const std::string port = std::to_string(path + 1) + "I";
        auto *bytes = reinterpret_cast<char *>(&reply);
        std::memcpy(bytes + offsetof(_PHYSICAL_DRIVE_STATUS, sMultiPathPort1) + 2 * path, port.data(), 2);
        bytes[offsetof(_PHYSICAL_DRIVE_STATUS, bMultiPathBox1) + path] = static_cast<char>(10 + path);
    }
    return reply;
}

TEST(DiscoverSEP, PublishesOnlyTheKnownPortBoxAndActivePath)
{
    struct Case {
        const char *name;
        IdentifyFields fields;
        bool multiPath;
        std::string port, box, activePort, activeBox;
    };
    const std::string absent = "(absent)";
    // Bit n of the present map stands for path n: 0x03 has paths 0 and 1, so active path 2 is not
    // there, while 0x04 has just that one. Path 8 lies beyond the eight bits, so even a full map
    // does not make it valid. Without multipath on the controller a present path is not published
    // either.
    const Case cases[] = {
        {"two blanks are no port", {"  ", 2}, false, absent, "2", absent, absent},
        {"an empty port is none", {"", 2}, false, absent, "2", absent, absent},
        {"question marks are an unknown port", {"??", 2}, false, ATTR_VALUE_PORT_UNKNOWN, "2", absent, absent},
        {"box 0 is none", {"1E", 0}, false, "1E", absent, absent, absent},
        {"box 255 is none", {"1E", 255}, false, "1E", absent, absent, absent},
        {"active path 2 not present", {"1E", 2, 0x03, 2}, true, "1E", "2", absent, absent},
        {"active path 2 present", {"1E", 2, 0x04, 2}, true, "1E", "2", "3I", "12"},
        {"active path 8", {"1E", 2, 0xFF, 8}, true, "1E", "2", absent, absent},
        {"path present on a controller without multipath", {"1E", 2, 0x04, 2}, false, "1E", "2", absent, absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(controllerWith(R"({"number": 9, "productId": "Z9400"})",
                                 c.multiPath ? R"(, "multiPath": true)" : R"(, "multiPath": false)"));
        // The reply is set after the fleet is loaded and before the enumeration that reads it; it
        // takes the place of what the simulated SEP would answer.
        answerBmic("ctl0", identifyOpcode, identifyReply(c.fields));
        attachSEPDiscovery();
        reenumerate();
        const Core::DeviceList found = seps();
        ASSERT_EQ(found.size(), 1u);
        const Core::DevicePtr sep = *found.begin();
        EXPECT_EQ(attributeOrAbsent(sep, ATTR_NAME_PORT), c.port);
        EXPECT_EQ(attributeOrAbsent(sep, ATTR_NAME_BOX), c.box);
        EXPECT_EQ(attributeOrAbsent(sep, ATTR_NAME_ACTIVE_PATH_PORT), c.activePort);
        EXPECT_EQ(attributeOrAbsent(sep, ATTR_NAME_ACTIVE_PATH_BOX), c.activeBox);
    }
}

TEST(DiscoverSEP, IsOfferedOnlyOnLocalControllersWithTheSASFeatures)
{
    struct Case {
        const char *name;
        const char *location;
        bool sas;
        bool available;
        const char *reason;
    };
    // A missing location counts like a remote one. The two reasons differ: a wrong place makes the
    // operation not applicable, while a local controller without SAS is told that the features are
    // missing.
    const Case cases[] = {
        {"local SAS controller", ATTR_VALUE_LOCATION_LOCAL, true, true, ""},
        {"remote controller", ATTR_VALUE_LOCATION_REMOTE, true, false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"controller without a location", nullptr, true, false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"local controller without SAS", ATTR_VALUE_LOCATION_LOCAL, false, false,
         ATTR_VALUE_UNAVAILABLE_REASON_SAS_FEATURES_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr controller(new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "T"));
        Common::copy_ptr<_IDENTIFY_CONTROLLER> identify;
        // Bit 0x20 of these flags is what the filter takes as SAS features. The controller is
        // built by hand, so it knows nothing but what is set here.
        identify->bMoreControllerFlags = c.sas ? 0x20 : 0;
        static_cast<Schema::ArrayController &>(*controller).SetIdentifyFlags(identify);
        // A null location leaves the attribute out altogether, which is not the same as an empty
        // value.
        if (c.location != nullptr)
            controller->SetAttribute(Core::Attribute(ATTR_NAME_LOCATION, c.location));
        const Core::FilterReturn answer = Operations::DiscoverSEP().GetFilter()->Apply(controller);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        EXPECT_EQ(std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()), c.reason);
    }
}

TEST(DiscoverSEP, AnEnclosureTakesTheSEPsOfItsBoxIndex)
{
    struct Case {
        const char *name;
        Common::Any boxIndex;
        std::vector<std::string> found;
    };
    // The box index is expected as an unsigned char. Held as text it cannot be read as one and
    // falls back to 0, so "3" finds SEP 256 of box 0 and not 257 of box 3. The controller's own
    // SEP 5 must appear in none of the lists, and a box without SEPs is no failure.
    const Case cases[] = {
        {"box index 3", Common::Any(static_cast<unsigned char>(3)), {"AC:SIMCTL001,S:257"}},
        {"box index 0", Common::Any(static_cast<unsigned char>(0)), {"AC:SIMCTL001,S:256"}},
        {"a box index held as text reads as 0", Common::Any(Common::string("3")), {"AC:SIMCTL001,S:256"}},
        {"a box index without SEPs", Common::Any(static_cast<unsigned char>(7)), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(controllerWith(R"({"number": 5, "productId": "Z9400"})",
                                 R"(, "enclosures": [{"boxIndex": 0, "seps": [{"number": 256, "productId": "Qev26"}]},
                                                     {"boxIndex": 3, "seps": [{"number": 257, "productId": "Qev26"}]}])"));
        attachSEPDiscovery();
        reenumerate();
        const Core::DevicePtr controller = firstController();
        // SEP discovery is attached to controllers alone here, so the enclosure is made by hand
        // and its children are exactly what the operation below adds. Their ids name the
        // controller, not the enclosure.
        const Core::DevicePtr enclosure = enclosureBelow(controller, c.boxIndex);
        const Core::OperationReturn result =
            enclosure->Perform(Core::DeviceOperationPtr(new Operations::DiscoverSEP()));
        EXPECT_TRUE(result.IsSuccess());
        EXPECT_EQ(childIds(enclosure), c.found);
    }
}

TEST(DiscoverSEP, AStorageSystemListsTheSEPsOfAnEnclosureInItsBusParameters)
{
    // SEPs 7 and 9 are in box 0 and SEP 8 in box 1, so a listing that ignored the box would show
    // up as a third child.
    loadFleet(box1With(R"(
            {"boxIndex": 0, "seps": [{"number": 7, "productId": "Qev26", "firmwareRevision": "1.20"},
                                     {"number": 9, "productId": "Qev26", "firmwareRevision": "1.30"}]},
            {"boxIndex": 1, "seps": [{"number": 8, "productId": "Qev26"}]})"));
    const Core::DevicePtr enclosure = storageSystemEnclosure();
    ASSERT_TRUE(enclosure.get() != nullptr);

    const Core::OperationReturn result = enclosure->Perform(Core::DeviceOperationPtr(new Operations::DiscoverSEP()));
    EXPECT_TRUE(result.IsSuccess());
    EXPECT_EQ(childIds(enclosure), (std::vector<std::string>{"SS:BOX1,S:7", "SS:BOX1,S:9"}));
    const Core::DevicePtr second = *std::next(enclosure->BeginChildren());
    // The firmware of the second SEP differs from the first, which shows that each was identified
    // by its own number.
    EXPECT_EQ(attribute(second, ATTR_NAME_FIRMWARE_REVISION), "1.30");
}

TEST(DiscoverSEP, AnEnclosureOutsideAnyControllerFails)
{
    // The enclosure hangs on a bare root, so the way up ends without a controller to send commands
    // to. The operation answers with a failure status in its result.
    const Core::DevicePtr root = (new Schema::ModRoot())->GetSharedThis();
    const Core::DevicePtr enclosure = enclosureBelow(root, Common::Any(static_cast<unsigned char>(0)));
    const Core::OperationReturn result = enclosure->Perform(Core::DeviceOperationPtr(new Operations::DiscoverSEP()));
    EXPECT_EQ(attribute(enclosure, ATTR_NAME_TYPE), ATTR_VALUE_TYPE_STORAGE_ENCLOSURE);
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_FAILURE);
}

TEST(DiscoverSEP, AnEnclosureWithoutABoxIndexIsNotSearched)
{
    Core::DevicePtr enclosure(new Schema::StorageEnclosure(1, "ENC", "ENC", 0));
    const Core::FilterReturn answer = Operations::DiscoverSEP().GetFilter()->Apply(enclosure);
    EXPECT_FALSE(answer.IsAvailable());
    EXPECT_EQ(std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()),
              ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);

    // The box index is a private attribute read when the filter is applied. Publishing it makes
    // the same enclosure eligible, with no other change.
    Core::AttributePublisher::Publish(
        *enclosure, Core::PrivateAttribute(ATTR_NAME_BOX_INDEX, Common::Any(static_cast<unsigned char>(3))));
    EXPECT_TRUE(Operations::DiscoverSEP().GetFilter()->Apply(enclosure).IsAvailable());
}

TEST(DiscoverSEP, ASEPThatCannotBeIdentifiedEndsTheSearchWithItsFailure)
{
    // The middle processor's address carries no device number: it is listed, but the controller
    // knows no device by the number read from it.
    loadFleet(controllerWith("", R"(, "targets": [
        {"kind": "sep", "number": 1, "productId": "Z9400"},
        {"kind": "sep", "address": "0000000000000200", "productId": "Z9400"},
        {"kind": "sep", "number": 3, "productId": "Z9400"}])"));
    attachSEPDiscovery();
    reenumerate();
    const Core::DevicePtr controller = firstController();
    // The re-enumeration has already run the search once. Clearing the log limits the count below
    // to the second run.
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result = controller->Perform(controller->GetOperation(OPERATION_DISCOVER_SEPS));

    EXPECT_EQ(attribute(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_FAILURE);
    // The sense code is given as decimal text: 36 is 0x24.
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_SCSI_ASC).c_str()), "36");
    const std::vector<uint8_t> sent = bmicOpcodesTo("ctl0");
    // SEP 1 is identified, the middle one is refused, and SEP 3 is not asked any more, which makes
    // two identifies instead of three.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), identifyOpcode), 2);
    const Core::DeviceList found = seps();
    // What was found before the failure stays: SEP 1 is still there, once, although both runs came
    // across it.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(attribute(*found.begin(), ATTR_NAME_UNIQUE_ID), "AC:SIMCTL001,S:1");
}

} // namespace
