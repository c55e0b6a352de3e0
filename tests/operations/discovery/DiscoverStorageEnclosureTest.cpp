/*
 * Runs storage enclosure discovery against a simulated fleet and checks which enclosures appear,
 * under which unique ids and with which attributes. A test describes its hardware as JSON, loads
 * it and reenumerates, so a first discovery pass is normally over before the test's own steps
 * begin. Many tests then change a device or inject a fault and run the operation again through
 * discoverOn, which empties the request log first, so that the log holds the questions of that
 * second pass alone. Fleet, faults, scripted replies and log are state shared with the simulator,
 * so the point at which a fault is set decides which pass meets it.
 */
#include "tests/support/DiscoveryScene.h"

#include "bench/support/LibraryBringUp.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverStorageEnclosure.h"
#include "operations/common/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "schema/StorageEnclosure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// These codes serve to pick requests out of the log and to aim faults, so a test can fail one kind
// of question while the others are still answered.
constexpr uint8_t IDENTIFY_CONTROLLER = 0x11;
constexpr uint8_t SENSE_BUS_PARAMETERS = 0x65;
constexpr uint8_t SENSE_SUBSYSTEM_INFORMATION = 0x66;

// Stands for a missing attribute in the expectation tables. It keeps "not published" apart from
// "published but empty": an enclosure without a serial number has the serial attribute with an
// empty text, while its vendor id may be missing altogether.
const char absent[] = "(absent)";

std::string text(const Core::DevicePtr &device, const char *name)
{
    return device->HasAttribute(name) ? attribute(device, name) : absent;
}

std::string status(const Core::OperationReturn &result)
{
    return result.GetAttribute(ATTR_NAME_STATUS).c_str();
}

// The (bus, box) positions the named device was asked for, as box x 256 + bus, in order.
std::vector<uint32_t> positionsAskedOf(const std::string &device)
{
    // A position asked twice appears twice, and the order of the log is kept, so callers can check
    // both the number of questions and their sequence.
    std::vector<uint32_t> positions;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject && entry.device == device &&
            entry.code == OSTREL_CONTROL_BMIC && entry.opcode == SENSE_BUS_PARAMETERS)
            positions.push_back(entry.parameter);
    }
    return positions;
}

// The order is the one in which devicesOfType lists the devices. Tests compare the whole vector,
// so an extra enclosure, a missing one or a changed order fails them.
std::vector<std::string> enclosureIds()
{
    std::vector<std::string> ids;
    for (const Core::DevicePtr &enclosure : devicesOfType(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE))
        ids.push_back(enclosure->GetUniqueId().c_str());
    return ids;
}

Core::DevicePtr enclosureWithId(const std::string &uniqueId)
{
    return deviceWith(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, ATTR_NAME_UNIQUE_ID, uniqueId);
}

// Copies the connections into plain pairs that gtest can compare and print. The first number is
// the box index and the second the selector: box index 1 on selector 0 gives {1, 0}. Callers must
// pass a storage enclosure, because for another type the cast yields null and the loop would
// dereference it.
std::vector<std::pair<int, int>> connectionsOf(const Core::DevicePtr &device)
{
    auto *enclosure = dynamic_cast<Schema::StorageEnclosure *>(device.get());
    std::vector<std::pair<int, int>> connections;
    for (auto it = enclosure->GetConnections().begin(); it != enclosure->GetConnections().end(); ++it)
        connections.emplace_back(it->first, it->second);
    return connections;
}

// The size check is not fatal, so the function still has to return something: an empty pointer
// when there is no controller, otherwise the first one.
Core::DevicePtr onlyController()
{
    const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    EXPECT_EQ(controllers.size(), 1u);
    return controllers.empty() ? Core::DevicePtr() : *controllers.begin();
}

// Performs enclosure discovery once more on the device with a clean request log.
Core::OperationReturn discoverOn(const Core::DevicePtr &device)
{
    OstrelSim::clearRequestLog();
    // Looks the operation up on the device by name and performs it alone, without the rest of a
    // reenumeration. Attributes that a test has set on the device beforehand are therefore what
    // this pass works with.
    return device->Perform(device->GetOperation(OPERATION_DISCOVER_STORAGE_ENCLOSURES));
}

// One local controller, as the flash engine brings the library up over it, reenumerated once.
class EnclosureDiscovery : public ::testing::Test {
protected:
    void SetUp() override { bringUpLibrary(); }

    // The keys are pasted in after a trailing comma, so they must hold at least one JSON key and
    // no comma at the end. If loading fails, the assertion leaves this helper before anything is
    // reenumerated.
    void discoverBehind(const std::string &controllerKeys)
    {
        ASSERT_NO_FATAL_FAILURE(loadFleet(R"({"controllers": [{"name": "ctl0", "board": "KOLVISH",
            "serialNumber": "CTL1", "pci": {"bus": 3, "device": 0, "function": 0}, )" +
                                          controllerKeys + "}]}"));
        reenumerate();
    }
};

// A controller without SAS features sees an enclosure only where the box's inquiry names it.
std::string parallelEnclosure(const std::string &more)
{
    // The defaults name a known box and give it no bays, so the inquiry alone has to qualify it.
    // The extra keys come last and a comma is added only when there are any, which keeps the JSON
    // valid for an empty string.
    return R"({"vendorId": "VELMOR", "productId": "KERRIN", "bays": 0)" + (more.empty() ? "" : ", " + more) + "}";
}

TEST_F(EnclosureDiscovery, KeepsEachSasEnclosureBelowItsControllerWithWhatItsBusReplySays)
{
    discoverBehind(R"("multiPath": true, "enclosures": [
        {"name": "enc0", "boxIndex": 0, "box": 1, "port": "1I", "bays": 12, "serialNumber": "ENC01",
         "vendorId": "QUARN", "productId": "SAS BOX", "firmwareRevision": "0130",
         "paths": [{"port": "1I", "box": 1}, {"port": "2I", "box": 1, "failed": true}], "activePath": 1},
        {"name": "enc1", "boxIndex": 1, "box": 2, "port": "1E", "bays": 8, "external": true, "inquiryValid": false}])");

    // For SAS, the part after "SE:" is the serial number followed by the box index and a 0: ENC01
    // at index 0 gives ENC0100. The second enclosure has no serial number, so the controller's own
    // id AC:CTL1 takes its place, and index 1 gives AC:CTL110.
    EXPECT_EQ(enclosureIds(), (std::vector<std::string>{"AC:CTL1,SE:ENC0100", "AC:CTL1,SE:AC:CTL110"}));
    const Core::DevicePtr internal = enclosureWithId("AC:CTL1,SE:ENC0100");
    const Core::DevicePtr external = enclosureWithId("AC:CTL1,SE:AC:CTL110");
    ASSERT_TRUE(internal.get() != nullptr && external.get() != nullptr);
    EXPECT_EQ(internal->GetParent().get(), onlyController().get());
    struct Expected {
        const char *name;
        std::string internal;
        std::string external;
    };
    // The vendor and product texts keep their blank padding, 8 and 16 characters wide. The second
    // enclosure's invalid inquiry leaves vendor, product and firmware unpublished, while box, port
    // and location still come through, as they do not depend on it.
    const Expected expected[] = {
        {ATTR_NAME_BOX, "1", "2"},
        {ATTR_NAME_SERIAL_NUMBER, "ENC01", ""},
        {ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_INTERNAL, ATTR_VALUE_LOCATION_EXTERNAL},
        {ATTR_NAME_PORT, "1I", "1E"},
        {ATTR_NAME_VENDOR_ID, "QUARN   ", absent},
        {ATTR_NAME_PRODUCT_ID, "SAS BOX         ", absent},
        {ATTR_NAME_FIRMWARE_REVISION, "0130", absent},
        {ATTR_NAME_BUS_MODE, absent, absent},
        {ATTR_NAME_FAN_STATUS, absent, absent},
        {ATTR_NAME_TEMPERATURE_STATUS, absent, absent},
        {ATTR_NAME_POWER_SUPPLY_STATUS, ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT,
         ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT},
        {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK, ATTR_VALUE_STATUS_OK},
        {ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE, absent},
    };
    for (const Expected &e : expected) {
        EXPECT_EQ(text(internal, e.name), e.internal) << e.name;
        EXPECT_EQ(text(external, e.name), e.external) << e.name;
    }
    EXPECT_EQ(privateText(internal, ATTR_NAME_BOX_INDEX), "0");
    EXPECT_EQ(privateText(external, ATTR_NAME_BOX_INDEX), "1");
    // Reads the value by its stored type as well, since the text comparison above would also
    // accept an index kept as another integer type.
    EXPECT_EQ(internal->GetPrivateAttribute(ATTR_NAME_BOX_INDEX).as<unsigned char>(), 0);
    EXPECT_EQ(connectionsOf(internal), (std::vector<std::pair<int, int>>{{0, 0}}));
    // The flag holds the box index plus one in its upper four bits and the target id in its lower
    // four. Box index 1 without a target id gives (1 + 1) * 16 = 32.
    EXPECT_EQ(dynamic_cast<Schema::StorageEnclosure *>(external.get())->GetFlag(), 2 * 16);

    // Each path is a map, flattened here to "port box status active" so that the list can be
    // compared in one step. The activePath value counts from zero: 1 makes the second path, 2I,
    // the active one, although it is also the failed one. Failure and activity are thus reported
    // independently of each other.
    const Common::list<Core::AttributeValue> paths = internal->GetAttributeValue(ATTR_NAME_MULTI_DOMAIN_PATHS).asList();
    std::vector<std::string> described;
    for (auto path = paths.begin(); path != paths.end(); ++path) {
        Common::map<Common::string, Core::AttributeValue> entry = path->asMap();
        described.push_back(std::string(entry[ATTR_NAME_PORT].toString().c_str()) + " " +
                            entry[ATTR_NAME_BOX].toString().c_str() + " " +
                            entry[ATTR_NAME_MULTI_DOMAIN_STATUS].toString().c_str() + " " +
                            entry[ATTR_NAME_IS_PATH_ACTIVE].toString().c_str());
    }
    EXPECT_EQ(described, (std::vector<std::string>{std::string("1I 1 ") + ATTR_VALUE_MULTI_DOMAIN_STATUS_OK + " " +
                                                       ATTR_VALUE_IS_PATH_ACTIVE_FALSE,
                                                   std::string("2I 1 ") + ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE +
                                                       " " + ATTR_VALUE_IS_PATH_ACTIVE_TRUE}));
    EXPECT_FALSE(external->HasAttribute(ATTR_NAME_MULTI_DOMAIN_PATHS));
}

// The SAS walk runs over box indexes until as many enclosures as the controller counts have
// answered; a controller whose count is never reached is asked up to box index 254.
TEST_F(EnclosureDiscovery, ASasControllerIsAskedUntilItsEnclosuresHaveAnswered)
{
    // The asked field is the number of bus questions in one pass, and kept is the number of
    // enclosures that exist afterwards.
    struct Case {
        const char *name;
        const char *enclosures;
        std::size_t asked;
        std::size_t kept;
    };
    // With enclosures at 0 and 3 the walk asks 0, 1, 2 and 3 and stops, as both have been found:
    // four questions. In the second case the box at index 3 has no bays and does not count as
    // found, so one is still outstanding and the walk covers 0 to 254, which is 255 questions.
    const Case cases[] = {
        {"both found by box index 3", R"([{"boxIndex": 0}, {"boxIndex": 3}])", 4, 2},
        {"one counted enclosure has no bays", R"([{"boxIndex": 0}, {"boxIndex": 3, "bays": 0}])", 255, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverBehind(std::string(R"("enclosures": )") + c.enclosures);
        ASSERT_EQ(status(discoverOn(onlyController())), ATTR_VALUE_STATUS_SUCCESS);

        const std::vector<uint32_t> asked = positionsAskedOf("ctl0");
        ASSERT_EQ(asked.size(), c.asked);
        // Checks that the walk starts at 0 and goes up by one, with no index left out or asked
        // twice.
        for (std::size_t bus = 0; bus < asked.size(); ++bus)
            EXPECT_EQ(asked[bus], bus);
        EXPECT_EQ(enclosureIds().size(), c.kept);
    }
}

// Without SAS features each protocol chip has two boxes; the boxes are numbered across the chips.
TEST_F(EnclosureDiscovery, AParallelControllerAsksTwoBoxesPerChipAndNumbersThem)
{
    // The third box gives productId a second time, after the one from parallelEnclosure, so the
    // case relies on the later value being used. All four have their own serial numbers, which
    // keeps them from being merged into one device.
    discoverBehind(
        R"("sas": false, "protocolChipCount": 2, "enclosures": [)" +
        parallelEnclosure(R"("boxIndex": 0, "selector": 0, "serialNumber": "A")") + ", " +
        parallelEnclosure(R"("boxIndex": 1, "selector": 0, "serialNumber": "B")") + ", " +
        parallelEnclosure(R"("boxIndex": 0, "selector": 1, "serialNumber": "C", "productId": "KERRIN  DUPLEXD")") +
        ", " + parallelEnclosure(R"("boxIndex": 1, "selector": 1, "serialNumber": "D", "targetId": 5)") + "]");
    ASSERT_EQ(status(discoverOn(onlyController())), ATTR_VALUE_STATUS_SUCCESS);

    // Two chips with two boxes each make exactly four questions. The walk does not go on to a high
    // index as the SAS one can, and it finishes the first pair before turning to the second.
    EXPECT_EQ(positionsAskedOf("ctl0"), (std::vector<uint32_t>{0x000, 0x001, 0x100, 0x101}));
    struct Expected {
        const char *serial;
        const char *box;
        const char *busMode;
        int flag;
    };
    // Box numbers run on across the chips, so the first box of the second chip is 3, but the flag
    // starts again on each chip: C has box index 0 and gets 0x10. D has box index 1 and target id
    // 5, hence (1 + 1) * 16 + 5 = 0x25. The DUPLEXD after C's product name is what turns its bus
    // mode to duplex.
    const Expected expected[] = {
        {"A", "1", ATTR_VALUE_BUS_MODE_SIMPLEX, 0x10},
        {"B", "2", ATTR_VALUE_BUS_MODE_SIMPLEX, 0x20},
        {"C", "3", ATTR_VALUE_BUS_MODE_DUPLEX, 0x10},
        {"D", "4", ATTR_VALUE_BUS_MODE_SIMPLEX, 0x25},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.serial);
        const Core::DevicePtr enclosure = enclosureWithId(std::string("AC:CTL1,SE:") + e.serial);
        ASSERT_TRUE(enclosure.get() != nullptr);
        EXPECT_EQ(text(enclosure, ATTR_NAME_BOX), e.box);
        EXPECT_EQ(text(enclosure, ATTR_NAME_BUS_MODE), e.busMode);
        // Port, product id and the private box index are published for SAS enclosures and must
        // stay away here, even though these boxes did send a product id.
        EXPECT_EQ(text(enclosure, ATTR_NAME_PORT), absent);
        EXPECT_EQ(text(enclosure, ATTR_NAME_PRODUCT_ID), absent);
        EXPECT_FALSE(enclosure->HasPrivateAttribute(ATTR_NAME_BOX_INDEX));
        EXPECT_EQ(dynamic_cast<Schema::StorageEnclosure *>(enclosure.get())->GetFlag(), e.flag);
    }
}

// Whether a position holds an enclosure: a known box by its inquiry, any SAS position with bays,
// or the evaluation board behind a controller of one firmware family.
TEST_F(EnclosureDiscovery, OnlyBoxesThatNameThemselvesAsEnclosuresAreKept)
{
    // With familyMatch set, the test puts the firmware family on the controller itself; otherwise
    // the controller stays as the reenumeration left it.
    struct Case {
        const char *name;
        bool sas;
        std::string enclosure;
        bool familyMatch;
        bool kept;
    };
    // Each rejected row differs from an accepted one in a single respect. KERRIN followed by
    // blanks and more text still matches, whereas KERRINX does not, so a plain prefix comparison
    // would be too generous. A known product name also needs a known vendor, and bays decide only
    // when the controller has SAS features.
    const Case cases[] = {
        {"known vendor and product", false, R"({"vendorId": "QUARN", "productId": "KERRIN  2"})", false, true},
        {"known product of another vendor", false, R"({"vendorId": "OTHER", "productId": "KERRIN"})", false, false},
        {"known box with invalid inquiry", false,
         R"({"vendorId": "VELMOR", "productId": "KERRIN", "inquiryValid": false})", false, false},
        {"product only starting alike", false, R"({"vendorId": "VELMOR", "productId": "KERRINX"})", false, false},
        {"SAS position with bays", true, R"({"vendorId": "OTHER", "bays": 4})", false, true},
        {"SAS position without bays", true, R"({"vendorId": "OTHER", "bays": 0})", false, false},
        {"bays do not count without SAS", false, R"({"vendorId": "OTHER", "bays": 4})", false, false},
        {"evaluation board in its family", false, R"({"productId": "615470 EvBd 255"})", true, true},
        {"evaluation board in another family", false, R"({"productId": "615470 EvBd 255"})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverBehind(std::string(R"("sas": )") + (c.sas ? "true" : "false") + R"(, "enclosures": [)" + c.enclosure +
                       "]");
        const Core::DevicePtr controller = onlyController();
        // The family is set after the first pass, so only the discoverOn below can accept the
        // evaluation board because of it.
        if (c.familyMatch)
            controller->SetPrivateAttribute(
                Core::PrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                       Common::Any(Common::string(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK))));

        // A position that holds no enclosure is an ordinary result, so the operation must succeed
        // in the rejected cases as well.
        EXPECT_EQ(status(discoverOn(controller)), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(enclosureIds().size(), c.kept ? 1u : 0u);
    }
}

// The identity that tells enclosures apart, and so their unique ids.
TEST_F(EnclosureDiscovery, TheIdentityComesFromTheSerialNumberOrTheController)
{
    struct Case {
        const char *name;
        bool sas;
        const char *enclosure;
        const char *chassisSerialNumber; // on the controller; null for none
        const char *uniqueId;
    };
    // SAS ids end in the box index and a 0, so S1 at index 2 becomes S120. In the parallel cases a
    // serial number stands alone, as does the chassis serial of an internal box, while the
    // controller serial gets the position added: CTL1 becomes CTL100. An external box ignores the
    // chassis serial, since it does not sit in that chassis, and is left with its position, 00.
    const Case cases[] = {
        {"SAS with a serial number", true, R"({"boxIndex": 2, "serialNumber": "S1"})", nullptr, "AC:CTL1,SE:S120"},
        {"SAS without one", true, R"({"boxIndex": 2})", nullptr, "AC:CTL1,SE:AC:CTL120"},
        {"parallel with a serial number", false,
         R"({"vendorId": "VELMOR", "productId": "KERRIN", "serialNumber": "S1"})", nullptr, "AC:CTL1,SE:S1"},
        {"parallel internal, chassis serial", false, R"({"vendorId": "VELMOR", "productId": "KERRIN"})", "CH1",
         "AC:CTL1,SE:CH1"},
        {"parallel internal, controller serial", false, R"({"vendorId": "VELMOR", "productId": "KERRIN"})", nullptr,
         "AC:CTL1,SE:CTL100"},
        {"parallel external", false, R"({"vendorId": "VELMOR", "productId": "KERRIN", "external": true})", "CH1",
         "AC:CTL1,SE:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverBehind(std::string(R"("sas": )") + (c.sas ? "true" : "false") + R"(, "enclosures": [)" + c.enclosure +
                       "]");
        const Core::DevicePtr controller = onlyController();
        // The first pass ran without the chassis serial and gave the internal box another id. The
        // second pass therefore has to drop that device, and the comparison with a single id below
        // would fail if the old one remained.
        if (c.chassisSerialNumber != nullptr)
            controller->SetAttribute(Core::Attribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER, c.chassisSerialNumber));
        discoverOn(controller);
        EXPECT_EQ(enclosureIds(), (std::vector<std::string>{c.uniqueId}));
    }
}

// Internal positions without a serial number behind one chassis are one enclosure.
TEST_F(EnclosureDiscovery, PositionsOfOneEnclosureBecomeOneDeviceWithSeveralConnections)
{
    // Two internal boxes on the first chip share the chassis, while the external one on the second
    // chip must remain a device of its own.
    discoverBehind(R"("sas": false, "protocolChipCount": 2, "enclosures": [)" + parallelEnclosure(R"("boxIndex": 0)") +
                   ", " + parallelEnclosure(R"("boxIndex": 1)") + ", " +
                   parallelEnclosure(R"("boxIndex": 1, "selector": 1, "external": true)") + "]");
    const Core::DevicePtr controller = onlyController();
    controller->SetAttribute(Core::Attribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER, "CH1"));
    discoverOn(controller);

    // The external enclosure is listed first because its id, built from its position alone, is the
    // same in both passes. CH1 can arise only in the second pass, once the chassis serial is set.
    EXPECT_EQ(enclosureIds(), (std::vector<std::string>{"AC:CTL1,SE:11", "AC:CTL1,SE:CH1"}));
    // The merged device keeps one connection for each position, {0, 0} and {1, 0}, and the box
    // number of the position that was found first.
    EXPECT_EQ(connectionsOf(enclosureWithId("AC:CTL1,SE:CH1")), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(text(enclosureWithId("AC:CTL1,SE:CH1"), ATTR_NAME_BOX), "1");
}

// The fan, power-supply, temperature and overall status texts of an enclosure.
struct Health {
    const char *fan, *power, *temperature, *status;
};

void expectHealth(const Core::DevicePtr &enclosure, const Health &expected)
{
    EXPECT_EQ(text(enclosure, ATTR_NAME_FAN_STATUS), expected.fan);
    EXPECT_EQ(text(enclosure, ATTR_NAME_POWER_SUPPLY_STATUS), expected.power);
    EXPECT_EQ(text(enclosure, ATTR_NAME_TEMPERATURE_STATUS), expected.temperature);
    EXPECT_EQ(text(enclosure, ATTR_NAME_STATUS), expected.status);
}

// One bus reply's alarm bits as fan, power-supply, temperature and overall status.
TEST_F(EnclosureDiscovery, TheAlarmBitsGiveTheHealthOfANewEnclosure)
{
    // The valid field says which readings count, alarm carries the fan and power bits, and
    // temperature carries its own. The four texts are what the enclosure must publish for them.
    struct Case {
        const char *name;
        int valid, alarm, temperature;
        const char *fan, *power, *temperatureStatus, *status;
    };
    // In valid, 0x01 stands for the fan, 0x02 for the temperature and 0x08 for the power supply,
    // so 0x0B covers all three. A reading without its valid bit is ignored: with valid 0x00 even
    // alarm 0xFF leaves the status OK. The power supply differs from the others, as it then reads
    // not redundant instead of being absent. Alarm 0x11 holds both the failed bit 0x01 and the
    // degraded bit 0x10, and degraded wins. The overall status takes the worst text, so a degraded
    // fan with a critical temperature is critical.
    const Case cases[] = {
        {"nothing valid", 0x00, 0xFF, 0xFF, absent, ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, absent,
         ATTR_VALUE_STATUS_OK},
        {"all valid and well", 0x0B, 0x00, 0x00, ATTR_VALUE_FAN_STATUS_OK, ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT,
         ATTR_VALUE_TEMPERATURE_STATUS_OK, ATTR_VALUE_STATUS_OK},
        {"fan failed", 0x01, 0x01, 0x00, ATTR_VALUE_FAN_STATUS_FAILURE, ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT,
         absent, ATTR_VALUE_STATUS_CRITICAL},
        {"fan degraded wins over failed", 0x01, 0x11, 0x00, ATTR_VALUE_FAN_STATUS_DEGRADED,
         ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, absent, ATTR_VALUE_STATUS_DEGRADED},
        {"power degraded", 0x08, 0x08, 0x00, absent, ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED, absent,
         ATTR_VALUE_STATUS_DEGRADED},
        {"temperature warning", 0x02, 0x00, 0x01, absent, ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT,
         ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION, ATTR_VALUE_STATUS_DEGRADED},
        {"warning bit wins over critical", 0x02, 0x00, 0x03, absent, ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT,
         ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION, ATTR_VALUE_STATUS_DEGRADED},
        {"fan degraded and temperature critical", 0x03, 0x10, 0x02, ATTR_VALUE_FAN_STATUS_DEGRADED,
         ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION,
         ATTR_VALUE_STATUS_CRITICAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverBehind(R"("enclosures": [{"serialNumber": "E", "validAlarmBits": )" + std::to_string(c.valid) +
                       R"(, "alarmStatus": )" + std::to_string(c.alarm) + R"(, "temperatureStatus": )" +
                       std::to_string(c.temperature) + "}]");
        // The id is the serial number E, then box index 0 and the trailing 0. The enclosure looked
        // at here is the one made by the pass inside discoverBehind; no second pass is run.
        const Core::DevicePtr enclosure = enclosureWithId("AC:CTL1,SE:E00");
        ASSERT_TRUE(enclosure.get() != nullptr);
        expectHealth(enclosure, {c.fan, c.power, c.temperatureStatus, c.status});
    }
}

// A dual-domain enclosure reached through two positions: what the first position reported
// stands, gaps are filled from the second, and the status ranks critical above degraded.
TEST_F(EnclosureDiscovery, AnEnclosureReachedAgainMergesItsHealth)
{
    // The first and second fields are the JSON keys of the bus replies at box index 0 and box
    // index 1.
    struct Case {
        const char *name;
        const char *first;
        const char *second;
        const char *fan, *power, *temperatureStatus, *status;
    };
    // The alarm values are decimal here: 16 is the fan degraded bit 0x10. In the third case the
    // first reply has no valid power bit, so its "not redundant" counts as a gap and the second
    // reply's text replaces it. In the last case the fan text stays OK from the first reply, yet
    // the overall status turns critical, because the second reply's own failure still counts
    // towards it.
    const Case cases[] = {
        {"fan of the first stays", R"("validAlarmBits": 1, "alarmStatus": 1)",
         R"("validAlarmBits": 1, "alarmStatus": 0)", ATTR_VALUE_FAN_STATUS_FAILURE,
         ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, absent, ATTR_VALUE_STATUS_CRITICAL},
        {"degraded fan and critical temperature", R"("validAlarmBits": 1, "alarmStatus": 16)",
         R"("validAlarmBits": 2, "temperatureStatus": 2)", ATTR_VALUE_FAN_STATUS_DEGRADED,
         ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION,
         ATTR_VALUE_STATUS_CRITICAL},
        {"power taken from the second", R"("validAlarmBits": 0)", R"("validAlarmBits": 8, "alarmStatus": 8)", absent,
         ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED, absent, ATTR_VALUE_STATUS_DEGRADED},
        {"the second's own failure without a merged one", R"("validAlarmBits": 1, "alarmStatus": 0)",
         R"("validAlarmBits": 1, "alarmStatus": 1)", ATTR_VALUE_FAN_STATUS_OK,
         ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, absent, ATTR_VALUE_STATUS_CRITICAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both boxes carry the serial number DD. On a parallel controller the serial alone forms
        // the identity, with no position added, which is what makes the two positions one device.
        discoverBehind(R"("sas": false, "protocolChipCount": 2, "enclosures": [)" +
                       parallelEnclosure(std::string(R"("boxIndex": 0, "serialNumber": "DD", )") + c.first) + ", " +
                       parallelEnclosure(std::string(R"("boxIndex": 1, "serialNumber": "DD", )") + c.second) + "]");
        ASSERT_EQ(enclosureIds(), (std::vector<std::string>{"AC:CTL1,SE:DD"}));
        const Core::DevicePtr enclosure = enclosureWithId("AC:CTL1,SE:DD");
        EXPECT_EQ(connectionsOf(enclosure), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
        expectHealth(enclosure, {c.fan, c.power, c.temperatureStatus, c.status});
    }
}

TEST_F(EnclosureDiscovery, TheMultiDomainStatusNamesTheWorstPathCondition)
{
    struct Case {
        const char *name;
        const char *more;
        const char *expected;
    };
    // The value 24576 is 16384 + 8192, so the first case sets both flags used further down and
    // still expects no status, as there is no path to report on. With a path present, 16384 alone
    // gives the cabling text, while a failed path takes precedence over the flag that accompanies
    // it.
    const Case cases[] = {
        {"no paths", R"("connectionFlags": 24576)", absent},
        {"paths in order", R"("paths": [{"port": "1I", "box": 1}])", ATTR_VALUE_MULTI_DOMAIN_STATUS_OK},
        {"cabling not recommended", R"("connectionFlags": 16384, "paths": [{"port": "1I", "box": 1}])",
         ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED},
        {"a failed path wins", R"("connectionFlags": 8192, "paths": [{"port": "1I", "box": 1, "failed": true}])",
         ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverBehind(std::string(R"("enclosures": [{"serialNumber": "E", )") + c.more + "}]");
        EXPECT_EQ(text(enclosureWithId("AC:CTL1,SE:E00"), ATTR_NAME_MULTI_DOMAIN_STATUS), c.expected);
        // Without the controller's multipath flag the paths themselves are not listed.
        EXPECT_EQ(text(enclosureWithId("AC:CTL1,SE:E00"), ATTR_NAME_MULTI_DOMAIN_PATHS), absent);
    }
}

// Whatever a position's reply says, a failed question holds no enclosure and fails nothing; a
// controller that cannot be identified is not walked and loses every enclosure it had.
TEST_F(EnclosureDiscovery, FailedCommandsLeaveEnclosuresOut)
{
    discoverBehind(R"("enclosures": [{"serialNumber": "A"}, {"serialNumber": "B"}])");
    ASSERT_EQ(enclosureIds(), (std::vector<std::string>{"AC:CTL1,SE:A00", "AC:CTL1,SE:B10"}));
    const Core::DevicePtr controller = onlyController();
    // Holding this pointer keeps the object alive after discovery drops it, so its missing parent
    // can be checked below.
    const Core::DevicePtr kept = enclosureWithId("AC:CTL1,SE:A00");

    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.code = SENSE_BUS_PARAMETERS;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    // The fault applies once and so hits the first bus question of the pass, the one for box index
    // 0.
    fault.times = 1;
    OstrelSim::injectFault(fault);
    EXPECT_EQ(status(discoverOn(controller)), ATTR_VALUE_STATUS_SUCCESS);
    // Box index 0 failed and does not count: two never answer, so the walk goes to its end.
    EXPECT_EQ(positionsAskedOf("ctl0").size(), 255u);
    EXPECT_EQ(enclosureIds(), (std::vector<std::string>{"AC:CTL1,SE:B10"}));
    EXPECT_TRUE(kept->GetParent().get() == nullptr);

    // Only one enclosure, B, is left at this point. Identifying the controller comes before the
    // walk, so when it fails no bus question may go out, and B has to disappear as well.
    failBmic("ctl0", IDENTIFY_CONTROLLER, {5, 0x24, 0}, 1);
    const Core::OperationReturn failed = discoverOn(controller);
    EXPECT_NE(status(failed), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(positionsAskedOf("ctl0").empty());
    EXPECT_TRUE(enclosureIds().empty());
}

// A position refused as holding nothing is empty; one that could not be asked at all may hold a
// counted enclosure, and the scan then fails while keeping what did answer.
TEST_F(EnclosureDiscovery, APositionThatCannotBeAskedFailsTheScanWhenAnEnclosureIsMissing)
{
    // The first three values after the name make up the fault, either a library status or a SCSI
    // status with sense data. The succeeds field is the expected outcome of the whole scan.
    struct Case {
        const char *name;
        uint32_t libraryStatus;
        uint8_t scsiStatus;
        OstrelSim::Sense sense;
        bool succeeds;
    };
    // The first two cases differ only in the sense data. Sense key 5, an illegal request, is taken
    // as "nothing here", so the scan succeeds although it found one enclosure where two are
    // counted. Key 4, a hardware error, leaves open whether the second enclosure is there, and so
    // does a refusal by the library, so both make the scan fail.
    const Case cases[] = {
        {"refused as empty", 0, 2, {5, 0x24, 0}, true},
        {"a hardware error", 0, 2, {4, 0x44, 0}, false},
        {"refused by the library", OSTREL_STATUS_NO_DEVICE, 0, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverBehind(R"("enclosures": [{"serialNumber": "A"}, {"serialNumber": "B"}])");
        OstrelSim::Fault fault;
        fault.match.device = "ctl0";
        fault.match.code = SENSE_BUS_PARAMETERS;
        // Limits the fault to box index 1, the place of enclosure B, so that A still answers in
        // each case.
        fault.match.parameter = 1;
        fault.libraryStatus = c.libraryStatus;
        fault.scsiStatus = c.scsiStatus;
        fault.sense = c.sense;
        OstrelSim::injectFault(fault);

        EXPECT_EQ(status(discoverOn(onlyController())) == ATTR_VALUE_STATUS_SUCCESS, c.succeeds);
        // The list is the same whether the scan succeeded or failed: A stays, and B, which the
        // first pass had found, is gone.
        EXPECT_EQ(enclosureIds(), (std::vector<std::string>{"AC:CTL1,SE:A00"}));
    }
}

// Rediscovery finds the same devices again; a hot-unplugged enclosure is detached, and plugged in
// again it comes back with its identity.
TEST_F(EnclosureDiscovery, ReenumerationsKeepTheEnclosuresThatAreStillThere)
{
    discoverBehind(R"("enclosures": [{"name": "enc0", "serialNumber": "A"}, {"name": "enc1", "serialNumber": "B"}])");
    const Core::DevicePtr first = enclosureWithId("AC:CTL1,SE:A00");
    const Core::DevicePtr second = enclosureWithId("AC:CTL1,SE:B10");
    ASSERT_TRUE(first.get() != nullptr && second.get() != nullptr);

    reenumerate();
    // Compares object addresses, not ids: rediscovery must update the existing device, because
    // pointers that others hold would otherwise refer to a detached one. The single connection
    // below shows that a repeated pass does not add the same position twice.
    EXPECT_EQ(enclosureWithId("AC:CTL1,SE:A00").get(), first.get());
    EXPECT_EQ(enclosureWithId("AC:CTL1,SE:B10").get(), second.get());
    EXPECT_EQ(connectionsOf(first), (std::vector<std::pair<int, int>>{{0, 0}}));

    ASSERT_TRUE(OstrelSim::setAttached("enc0", false));
    reenumerate();
    EXPECT_EQ(enclosureIds(), (std::vector<std::string>{"AC:CTL1,SE:B10"}));
    EXPECT_EQ(enclosureWithId("AC:CTL1,SE:B10").get(), second.get());

    ASSERT_TRUE(OstrelSim::setAttached("enc0", true));
    reenumerate();
    EXPECT_EQ(enclosureIds().size(), 2u);
    // Asks only that a device with the old id exists again. It need not be the object that was
    // detached earlier.
    EXPECT_TRUE(enclosureWithId("AC:CTL1,SE:A00").get() != nullptr);
}

// A storage box behind an adapter, its own controller reached on the remote device "box".
std::string storageSystemWith(const std::string &boxKeys)
{
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box", "productId": "QEV2410s",
        "serialNumber": "SNBOX", "chassisSerialNumber": "BOX1", )" +
           boxKeys + "}]}]}";
}

Core::DevicePtr onlyStorageSystem()
{
    const Core::DeviceList systems = devicesOfType(ATTR_VALUE_TYPE_STORAGE_SYSTEM);
    EXPECT_EQ(systems.size(), 1u);
    return systems.empty() ? Core::DevicePtr() : *systems.begin();
}

// The 0xC5 requests that reached the box: the target byte of each.
std::vector<int> passThroughTargets()
{
    std::vector<int> targets;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        // The length check comes before the target byte is read, so a command block of a single
        // byte is passed over.
        if (entry.function == OstrelSim::Function::ControlObject && entry.opcode == 0xC5 && entry.cdb.size() > 1)
            targets.push_back(entry.cdb[1]);
    }
    return targets;
}

// A box behind Fibre Channel is asked for each enclosure's chassis serial number through the
// vendor pass-through, addressed by the enclosure's target byte; its answer names the enclosure.
TEST_F(EnclosureDiscovery, AFibreStorageSystemNamesItsEnclosuresByTheirChassisSerialNumbers)
{
    // The box field holds the keys that vary the storage system, and targets lists the target
    // bytes expected in one pass, empty when the pass-through must not be used.
    struct Case {
        const char *name;
        const char *box;
        const char *scripted; // the pass-through's serial number; null: it fails
        std::vector<int> targets;
        const char *uniqueId;
    };
    // The enclosure has box index 2 and target id 3. Addressed by bus the target byte is (2 + 1) *
    // 16 + 3 = 0x33, and addressed by bus and box it is 0x43. The long answer has 30 characters,
    // of which the first 24, A to X, form the serial number, so the Z characters must not reach
    // the id. Each id ends in 20, for box index 2 and the trailing 0.
    const Case cases[] = {
        {"answered, targets by bus and box", R"("drivesPerBus": 0)", "FROMC5", {0x43}, "SS:BOX1,SE:FROMC520"},
        {"answered, targets by bus", R"("drivesPerBus": 16)", "FROMC5", {0x33}, "SS:BOX1,SE:FROMC520"},
        {"a full field ends where the field does",
         R"("drivesPerBus": 0)",
         "ABCDEFGHIJKLMNOPQRSTUVWXZZZZZZ",
         {0x43},
         "SS:BOX1,SE:ABCDEFGHIJKLMNOPQRSTUVWX20"},
        {"refused: the bus reply's serial", R"("drivesPerBus": 0)", nullptr, {0x43}, "SS:BOX1,SE:ENC20"},
        {"not behind Fibre Channel", R"("bus": "SCSI")", "FROMC5", {}, "SS:BOX1,SE:ENC20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadFleet(storageSystemWith(
            std::string(c.box) + R"(, "enclosures": [{"boxIndex": 2, "targetId": 3, "serialNumber": "ENC"}])")));
        reenumerate();
        OstrelSim::clearRequestLog();
        // Script and fault are set after the reenumeration, so they act on the pass that
        // discoverOn runs. Even the case that is not behind Fibre Channel has an answer waiting,
        // which shows that its id comes from the bus reply by choice and not for want of one.
        if (c.scripted != nullptr) {
            OstrelSim::ScriptedReply script;
            script.match.controlCode = 0x8002;
            script.match.code = 0xC5;
            script.data.assign(32, 0);
            // The serial number starts at byte 2 of the 32-byte reply, which leaves room for 30
            // characters. The longest text in the table fills that exactly, and a shorter one is
            // ended by the zeros already there.
            std::memcpy(script.data.data() + 2, c.scripted, std::strlen(c.scripted));
            script.times = OstrelSim::kAlways;
            OstrelSim::scriptReply(script);
        } else {
            OstrelSim::Fault fault;
            fault.match.controlCode = 0x8002;
            fault.match.code = 0xC5;
            fault.scsiStatus = 2;
            fault.sense = {5, 0x24, 0};
            fault.times = OstrelSim::kAlways;
            OstrelSim::injectFault(fault);
        }
        const Core::DevicePtr system = onlyStorageSystem();
        ASSERT_TRUE(system.get() != nullptr);

        EXPECT_EQ(status(discoverOn(system)), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(passThroughTargets(), c.targets);
        EXPECT_EQ(enclosureIds(), (std::vector<std::string>{c.uniqueId}));
        const Core::DevicePtr enclosure = enclosureWithId(c.uniqueId);
        ASSERT_TRUE(enclosure.get() != nullptr);
        EXPECT_EQ(enclosure->GetParent().get(), system.get());
        // Script and fault were set to last for as many requests as come, so they have to be
        // removed here or they would answer in the next case too.
        OstrelSim::clearScripts();
        OstrelSim::clearFaults();
    }
}

// Storage systems always qualify; local controllers while their group is discovered and in order;
// a controller inside a storage system never does.
TEST_F(EnclosureDiscovery, IsOfferedOnStorageSystemsAndOnLocalControllersInOrder)
{
    ASSERT_NO_FATAL_FAILURE(loadFleet(R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "serialNumber": "CTL1",
        "pci": {"bus": 3, "device": 0, "function": 0}}],
        "hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box", "productId": "QEV2410s",
        "serialNumber": "SNBOX", "chassisSerialNumber": "BOX1"}]}]})"));
    reenumerate();
    const Core::DevicePtr local = deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:CTL1");
    const Core::DevicePtr remote =
        deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
    ASSERT_TRUE(local.get() != nullptr && remote.get() != nullptr);

    struct Case {
        const char *name;
        Core::DevicePtr device;
        const char *status; // published on the device first; null leaves it
        const char *reason; // null: available
    };
    // The last case publishes a bad status on the same device object that the second case needs in
    // order, so it has to come after it.
    const Case cases[] = {
        {"storage system", onlyStorageSystem(), nullptr, nullptr},
        {"local controller in order", local, nullptr, nullptr},
        {"controller inside the storage system", remote, nullptr, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"local controller not in order", local, ATTR_VALUE_STATUS_NOT_OK,
         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK},
    };
    // The filter is taken from an operation created here, so availability is tested directly, even
    // for a device on which the operation is not offered.
    Operations::DiscoverStorageEnclosure discover;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status != nullptr)
            c.device->SetAttribute(Core::Attribute(ATTR_NAME_STATUS, c.status));
        const Core::FilterReturn answer = discover.GetFilter()->Apply(c.device);
        EXPECT_EQ(answer.IsAvailable(), c.reason == nullptr);
        // An available operation must give no reason at all, so the text is compared with an empty
        // string in that case.
        EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(), c.reason == nullptr ? "" : c.reason);
    }
}

// A controller that its information read finds out of order is not walked in the reenumeration.
TEST_F(EnclosureDiscovery, AControllerOutOfOrderIsNotAskedForEnclosures)
{
    ASSERT_NO_FATAL_FAILURE(loadFleet(R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "serialNumber": "CTL1",
        "pci": {"bus": 3, "device": 0, "function": 0}, "enclosures": [{"serialNumber": "A"}]}]})"));
    // Set before the reenumeration, unlike the faults in the other tests, because the status that
    // keeps the controller from being walked is established during that same run.
    failBmic("ctl0", SENSE_SUBSYSTEM_INFORMATION);
    reenumerate();

    EXPECT_EQ(text(onlyController(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_NOT_OK);
    // No discoverOn comes before this check, so the log still covers the reenumeration itself, and
    // an empty result means that it sent no bus question to the controller.
    EXPECT_TRUE(positionsAskedOf("ctl0").empty());
    EXPECT_TRUE(enclosureIds().empty());
}

} // namespace
