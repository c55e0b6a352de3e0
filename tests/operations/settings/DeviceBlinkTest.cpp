/*
 * Runs the drive-blinking operation against a simulated fleet and checks which drives end up lit,
 * for how long, and what was sent to the controller. A test discovers ctl0 or a storage system,
 * performs the operation on one discovered device, then reads the simulator's controller state or
 * its request log. The operation senses the maintenance table with 0x17, edits flags and timer,
 * and writes it back with 0x16. The discovery helpers clear the log, so that what it holds
 * afterwards belongs to the blink. The closing tests fail identify requests during discovery and
 * accept either a complete blink or no write.
 */
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/LargeControllerScene.h"
#include "tests/support/ModuleStateReset.h"

#include "operations/settings/DeviceVocabulary.h"
#include "operations/settings/WriteDeviceBlink.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "commands/payloads/MaintenanceOperation.h"
#include "core/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace SettingsScene;

// ctl0 with physical drives 1, 2, 3 and 7 and a mirrored logical drive on 1 and 2 with spare 3,
// discovered with its array; the further controller keys given.
void discoverController(const std::string &keys = "")
{
    // The array, logical drive and physical drive support is attached before the enumeration that
    // has to find such devices. The extra keys are spliced in ahead of the drive list, so they
    // bring their own leading comma, as `, "sas": false` does. The log is cleared last, because
    // tests compare the exact opcodes sent after this call.
    DiscoveryScene::attachArraysAndLogicalDrives();
    attachPhysicalDrives();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(keys + R"(, "physicalDrives": [{"number": 1},
        {"number": 2}, {"number": 3}, {"number": 7}], "logicalDrives": [{"number": 0, "drives": [1, 2],
        "spares": [3], "faultTolerance": 2}])"));
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
}

// Takes the first device of the type and gives an empty pointer if there is none, so callers
// assert on the result. It suits types of which the fleet has one; the four physical drives are
// told apart by number with physicalDrive instead.
Core::DevicePtr only(const char *type)
{
    const Core::DeviceList devices = DiscoveryScene::devicesOfType(type);
    return devices.empty() ? Core::DevicePtr() : *devices.begin();
}

// The number is matched as attribute text, so 7 is looked up as "7".
Core::DevicePtr physicalDrive(int number)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

// Each call performs a new operation object, so nothing kept in one can carry over to the next
// blink; what persists between two calls is the state of the simulated controller.
Core::OperationReturn blink(const Core::DevicePtr &device, const Arguments &arguments)
{
    return perform(device, Core::DeviceOperationPtr(new Operations::WriteDeviceBlink()), arguments);
}

// Reads the state the simulated controller ended up in, not the bytes sent to it; sentTable covers
// the latter. A fleet with ctl0 must be loaded.
std::vector<uint16_t> blinking()
{
    return OstrelSim::controllerState("ctl0")->blinkingDrives;
}

// The timer counts ten per second plus one: 30 s reads 30 * 10 + 1 = 301, 10 s reads 101, and a
// blink without an interval reads 1.
uint32_t duration()
{
    return OstrelSim::controllerState("ctl0")->blinkDuration;
}

// A maintenance table as ctl0 answers it: the timer and the flag indexes whose blink bit is set,
// in the legacy field or, for more than 128 drives, behind the record.
struct Table {
    uint32_t duration = 0;
    // A write that starts a new blink sends 0 here, while one that just stops drives sends back
    // the sensed value, which is how the tests tell a restarted timer from a kept one.
    uint32_t elapsed = 0;
    std::set<uint16_t> blinking;
};

// Builds the bytes of a 0x17 answer by hand, so that a test can choose a timer and flags that the
// simulator would not hold by itself. Each index in the table must be below maxPhysicalDrives,
// since it is used as an offset into the flag area.
std::vector<uint8_t> maintenanceReply(const Table &table, uint16_t maxPhysicalDrives)
{
    const bool extended = maxPhysicalDrives > 128;
    // The buffer starts zeroed, so drives not listed in the table read as not blinking. The
    // extended form appends one flag byte per drive: 256 drives add 256 bytes.
    std::vector<uint8_t> reply(sizeof(_MAINTENANCE_OPERATION) + (extended ? maxPhysicalDrives : 0));
    std::memcpy(reply.data(), &table.duration, 4);
    std::memcpy(reply.data() + 4, &table.elapsed, 4);
    const std::size_t flags = extended ? sizeof(_MAINTENANCE_OPERATION) : 8;
    if (extended) {
        // Only the extended form states where its flags start, as a 16-bit offset with the low
        // byte first; in the legacy form these two bytes stay 0.
        reply[264] = static_cast<uint8_t>(flags);
        reply[265] = static_cast<uint8_t>(flags >> 8);
    }
    // Also low byte first: 256 drives give 0x00 and then 0x01.
    reply[266] = static_cast<uint8_t>(maxPhysicalDrives);
    reply[267] = static_cast<uint8_t>(maxPhysicalDrives >> 8);
    // The first length is that of the whole reply and the second that of the fixed record; they
    // differ only in the extended form.
    const uint32_t lengths[] = {static_cast<uint32_t>(reply.size()), sizeof(_MAINTENANCE_OPERATION)};
    std::memcpy(reply.data() + 268, lengths, sizeof lengths);
    for (uint16_t index : table.blinking)
        reply[flags + index] = 0x01;
    return reply;
}

// The table that the last 0x16 carried to ctl0; every flag byte is 0 or 0x01.
Table sentTable(uint16_t maxPhysicalDrives)
{
    // The inverse of maintenanceReply, applied to what the operation wrote. If no 0x16 was sent or
    // its data is shorter than the record, the table stays at its zero defaults, and the
    // comparison in the calling test then fails on the duration, as each case there expects a
    // duration other than 0.
    const std::vector<uint8_t> data = lastDataOut("ctl0", 0x16);
    Table table;
    if (data.size() < sizeof(_MAINTENANCE_OPERATION))
        return table;
    std::memcpy(&table.duration, data.data(), 4);
    std::memcpy(&table.elapsed, data.data() + 4, 4);
    const bool extended = maxPhysicalDrives > 128;
    // The offset is taken from the sent bytes and not assumed, so an operation that loses or
    // changes it while editing makes the flags come out wrong here.
    const std::size_t flags = extended ? static_cast<std::size_t>(data[264] | data[265] << 8) : 8;
    // The loop is bounded by the data size as well, so a table that was cut short yields fewer
    // flags instead of a read past its end.
    for (uint16_t index = 0; index < maxPhysicalDrives && flags + index < data.size(); ++index) {
        EXPECT_LE(data[flags + index], 0x01) << "flag " << index;
        if (data[flags + index] != 0)
            table.blinking.insert(index);
    }
    return table;
}

// The expected sets show how a device resolves to drives. A controller adds drive 0 although the
// fleet has no drive of that number; spare 3 is lit for the array and for the mirrored logical
// drive, but not for RAID 0 or a missing level. An enclosure without cages lights nothing and
// still succeeds, with the table sensed and written.
TEST(DeviceBlinkTest, BlinksTheDrivesOfEachKindOfDevice)
{
    struct Case {
        const char *name;
        const char *type;
        const char *raid; // of the logical drive; null: none
        std::vector<uint16_t> drives;
    };
    const Case cases[] = {
        {"a physical drive", ATTR_VALUE_TYPE_PHYSICAL_DRIVE, nullptr, {7}},
        {"a controller: its drives and drive 0", ATTR_VALUE_TYPE_ARRAY_CONTROLLER, nullptr, {0, 1, 2, 3, 7}},
        {"an array: data and spare drives", ATTR_VALUE_TYPE_ARRAY, nullptr, {1, 2, 3}},
        {"a mirrored logical drive", ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_VALUE_RAID_1, {1, 2, 3}},
        {"a RAID 0 logical drive", ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_VALUE_RAID_0, {1, 2}},
        {"a logical drive without a level", ATTR_VALUE_TYPE_LOGICAL_DRIVE, nullptr, {1, 2}},
        {"an enclosure without cages: none", ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverController();
        if (std::string(c.type) == ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)
            DiscoveryScene::enclosureBelow(DiscoveryScene::firstController(),
                                           Common::Any(static_cast<unsigned char>(0)));
        // Four physical drives exist, so that case picks drive 7 by number; the other types have a
        // single device here.
        const Core::DevicePtr device =
            std::string(c.type) == ATTR_VALUE_TYPE_PHYSICAL_DRIVE ? physicalDrive(7) : only(c.type);
        ASSERT_NE(device.get(), nullptr);
        // The level that discovery stored is removed first, so that the case alone decides between
        // RAID 1, RAID 0 and no level, and with it whether the spare is included.
        device->RemoveAttribute(ATTR_NAME_RAID);
        if (c.raid != nullptr)
            device->SetAttribute(Core::Attribute(ATTR_NAME_RAID, c.raid));
        const Core::OperationReturn result = blink(device, {{ATTR_NAME_BLINK_INTERVAL, "30"}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(blinking(), c.drives);
        EXPECT_EQ(duration(), 301u);
        // The order matters: the sense comes before the write, because the write sends back an
        // edited copy of the sensed table.
        EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"), (std::vector<uint8_t>{0x17, 0x16}));
    }
}

// The steps share one discovery and build on each other, so they can't be reordered. Lighting the
// controller gives {0, 1, 2, 3, 7}; stopping the array's 1, 2 and 3 leaves {0, 7} and the timer at
// 301; adding drive 3 for 10 s gives {0, 3, 7} and 101; a blink without concatenation replaces the
// set with {3}.
TEST(DeviceBlinkTest, ConcatenationAddsDrivesOrStopsThemAndKeepsTheOthers)
{
    discoverController();
    struct Step {
        const char *name;
        const char *type;
        Arguments arguments;
        std::vector<uint16_t> drives;
        uint32_t duration;
    };
    const Step steps[] = {
        {"every drive for 30 s",
         ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
         {{ATTR_NAME_BLINK_INTERVAL, "30"}},
         {0, 1, 2, 3, 7},
         301},
        {"the array's drives stopped",
         ATTR_VALUE_TYPE_ARRAY,
         {{ATTR_NAME_BLINK_INTERVAL, "0"}, {ATTR_NAME_CONCATENATE, ATTR_VALUE_CONCATENATE_TRUE}},
         {0, 7},
         301},
        {"drive 3 added for 10 s",
         ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         {{ATTR_NAME_BLINK_INTERVAL, "10"}, {ATTR_NAME_CONCATENATE, ATTR_VALUE_CONCATENATE_TRUE}},
         {0, 3, 7},
         101},
        {"without concatenation drive 3 alone", ATTR_VALUE_TYPE_PHYSICAL_DRIVE, {}, {3}, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const Core::DevicePtr device =
            std::string(step.type) == ATTR_VALUE_TYPE_PHYSICAL_DRIVE ? physicalDrive(3) : only(step.type);
        ASSERT_NE(device.get(), nullptr);
        EXPECT_EQ(text(blink(device, step.arguments), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(blinking(), step.drives);
        EXPECT_EQ(duration(), step.duration);
    }
}

// The accepted range includes 86400, the seconds of a day, and ends there. Without SAS features
// drive 7 uses flag 128 + 7 = 135, which exists in a table for 256 drives but not in one for 128,
// so the second of these is refused as unsupported.
TEST(DeviceBlinkTest, RefusesAnIntervalOutsideADayAndADriveOutsideTheFlagTable)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        Arguments arguments;
        const char *status;
        std::vector<uint16_t> drives; // blinking afterwards
    };
    const Case cases[] = {
        {"a day", "", {{ATTR_NAME_BLINK_INTERVAL, "86400"}}, ATTR_VALUE_STATUS_SUCCESS, {7}},
        {"longer than a day", "", {{ATTR_NAME_BLINK_INTERVAL, "86401"}}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, {}},
        {"negative", "", {{ATTR_NAME_BLINK_INTERVAL, "-1"}}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, {}},
        {"no SAS features, 256 drives: flag 128 on",
         R"(, "sas": false, "maxPhysicalDrives": 256)",
         {{ATTR_NAME_BLINK_INTERVAL, "30"}},
         ATTR_VALUE_STATUS_SUCCESS,
         {135}},
        {"no SAS features, 128 drives: no flag for it",
         R"(, "sas": false)",
         {{ATTR_NAME_BLINK_INTERVAL, "30"}},
         ATTR_VALUE_STATUS_FAILURE,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverController(c.controllerKeys);
        const Core::DeviceList drives = DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
        ASSERT_FALSE(drives.empty());
        // Keeps the last drive in enumeration order, which the expected flags 7 and 135 require to
        // be drive 7.
        Core::DevicePtr last;
        for (const Core::DevicePtr &drive : drives)
            last = drive;
        const Core::OperationReturn result = blink(last, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        // A refused interval must also name the argument at fault, so that the caller can tell
        // which one to correct.
        if (c.status == std::string(ATTR_VALUE_STATUS_ARGUMENT_INVALID))
            EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_BLINK_INTERVAL);
        if (c.status == std::string(ATTR_VALUE_STATUS_FAILURE))
            EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON),
                      ATTR_VALUE_OPERATION_FAILURE_REASON_FEATURE_UNSUPPORTED);
        EXPECT_EQ(blinking(), c.drives);
        // A refusal has to come before the sense, not just before the write: the log may not hold
        // even a 0x17.
        if (c.drives.empty())
            EXPECT_TRUE(DiscoveryScene::bmicOpcodesTo("ctl0").empty()) << "nothing sent";
    }
}

// Feeds the operation a chosen table and compares the one it writes back. Without concatenation
// the sensed flags are dropped and the timer restarts; with it they are kept. A concatenated
// interval of 0 clears the device's flags and leaves duration 500 and elapsed 120 as sensed, while
// a concatenated 10 s sets them to 101 and 0.
TEST(DeviceBlinkTest, EditsTheSensedTableAsConcatenationAsks)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        uint16_t maxPhysicalDrives;
        Table sensed;
        int drive;
        Arguments arguments;
        Table sent;
    };
    const Arguments concatenate = {{ATTR_NAME_CONCATENATE, ATTR_VALUE_CONCATENATE_TRUE}};
    // Puts the interval ahead of the concatenation argument. It works on a copy, so the shared
    // list stays as it is for the next case.
    auto with = [&concatenate](const char *interval) {
        Arguments arguments = concatenate;
        arguments.insert(arguments.begin(), {ATTR_NAME_BLINK_INTERVAL, interval});
        return arguments;
    };
    // Both keys are needed together: the first moves drive 7 to flag 135, and the second makes the
    // table large enough to hold that flag. In the last case flag 5 goes with the low 128, 135
    // goes as drive 7, and 140 remains.
    const std::string noSAS = R"(, "sas": false, "maxPhysicalDrives": 256)";
    const Case cases[] = {
        {"drive 7 for 30 s alone",
         "",
         128,
         {500, 120, {2, 3, 4}},
         7,
         {{ATTR_NAME_BLINK_INTERVAL, "30"}},
         {301, 0, {7}}},
        {"no interval: the shortest", "", 128, {500, 120, {2}}, 7, {}, {1, 0, {7}}},
        {"interval 0 concatenated stops drive 3 only, timer as sensed",
         "",
         128,
         {500, 120, {2, 3, 4}},
         3,
         with("0"),
         {500, 120, {2, 4}}},
        {"concatenated 10 s adds drive 3 and restarts the timer",
         "",
         128,
         {500, 120, {2, 4}},
         3,
         with("10"),
         {101, 0, {2, 3, 4}}},
        {"without SAS features drive 7 is flag 135",
         noSAS,
         256,
         {500, 120, {5, 140}},
         7,
         {{ATTR_NAME_BLINK_INTERVAL, "30"}},
         {301, 0, {135}}},
        {"without SAS features interval 0 concatenated clears flags 0-127 first",
         noSAS,
         256,
         {500, 120, {5, 135, 140}},
         7,
         with("0"),
         {500, 120, {140}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverController(c.controllerKeys);
        const std::vector<uint8_t> reply = maintenanceReply(c.sensed, c.maxPhysicalDrives);
        // The prepared answer replaces the simulator's own for the sense, so the result is read
        // from the 0x16 data and not from blinking().
        DiscoveryScene::answerBmic("ctl0", 0x17, static_cast<const void *>(reply.data()), reply.size());
        const Core::OperationReturn result = blink(physicalDrive(c.drive), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        const Table sent = sentTable(c.maxPhysicalDrives);
        EXPECT_EQ(sent.duration, c.sent.duration);
        EXPECT_EQ(sent.elapsed, c.sent.elapsed);
        EXPECT_EQ(sent.blinking, c.sent.blinking);
    }
}

// Without a sensed table there is nothing to edit, so the operation must stop after the 0x17,
// report the sense key of the failure, and leave the controller's flags and timer alone.
TEST(DeviceBlinkTest, AFailedSenseWritesNothing)
{
    discoverController();
    DiscoveryScene::failBmic("ctl0", 0x17);
    const Core::OperationReturn result = blink(physicalDrive(7), {{ATTR_NAME_BLINK_INTERVAL, "30"}});
    EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(result, ATTR_NAME_SCSI_SENSE_KEY), "5");
    EXPECT_FALSE(DiscoveryScene::sentTo("ctl0", 0x16));
}

// A storage system blinks its drives through the box's controller, drive 0 in every case.
TEST(DeviceBlinkTest, AStorageSystemWithoutDrivesBlinksDriveZero)
{
    // The box has no drives, so the one flag left is the 0 that is added in any case; the request
    // goes to box0, whose state is checked here instead of ctl0's.
    const Core::DevicePtr system = DiscoveryScene::discoverStorageSystem(DiscoveryScene::box1With(""));
    ASSERT_NE(system.get(), nullptr);
    EXPECT_EQ(text(blink(system, {{ATTR_NAME_BLINK_INTERVAL, "30"}}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const std::optional<OstrelSim::ControllerState> box = OstrelSim::controllerState("box0");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->blinkingDrives, (std::vector<uint16_t>{0}));
    EXPECT_EQ(box->blinkDuration, 301u);
}

// The IDENTIFY CONTROLLER requests that discoverController's discovery sends to ctl0.
uint32_t identifiesOfTheDiscovery()
{
    uint32_t count = 0;
    // The module state is restored just as before each sweep step, so that this count matches the
    // identifies which a step can make fail.
    ModuleStateReset::restore();
    // The tap is set once the fleet is loaded, the same point at which the sweep injects its
    // faults, so both count from the same first request.
    DiscoveryScene::afterNextLoad([&count] {
        OstrelSim::setRequestTap([&count](const OstrelSim::LogEntry &entry) {
            count += entry.function == OstrelSim::Function::ControlObject && entry.device == "ctl0" &&
                     entry.code == OSTREL_CONTROL_BMIC && entry.opcode == 0x11;
        });
    });
    discoverController();
    // The tap refers to the local count and has to be removed before this function returns.
    OstrelSim::setRequestTap({});
    return count;
}

// A drive visit whose identify failed places no drive, and blinking every drive of the controller
// would light drive 0 alone: the blink lights every drive or sends nothing and names the drives as
// not read. Each identify of the discovery fails in turn, in each of the three ways.
TEST(DeviceBlinkTest, BlinkingAControllerAfterAFailedDriveVisitLightsEveryDriveOrNothing)
{
    const uint32_t identifies = identifiesOfTheDiscovery();
    uint32_t visitsFailed = 0;
    // One loop covers both dimensions: step 7 is occurrence 7 / 3 = 2 with kind 7 % 3 = 1.
    // Occurrences start at 0, so identifies * 3 steps reach the last request in each kind.
    for (uint32_t step = 0; step < identifies * 3; ++step) {
        const uint32_t occurrence = step / 3;
        const auto kind = static_cast<sweep::FaultKind>(step % 3);
        SCOPED_TRACE("identify " + std::to_string(occurrence) + ", " + sweep::kindName(kind));
        ModuleStateReset::restore();
        DiscoveryScene::afterNextLoad([occurrence, kind] {
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, 0x11}, occurrence, kind);
        });
        discoverController();
        // Faults are lifted before the blink, so that a leftover one can't hit the blink's own
        // requests and be mistaken for an effect of the discovery.
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        const Core::DevicePtr controller = only(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        // Only a discovery that kept the controller but placed no drive is of interest. Steps that
        // lost the controller, or still found drives, are skipped.
        if (controller.get() == nullptr || !DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE).empty())
            continue;
        ++visitsFailed;
        const Core::OperationReturn result = blink(controller, {{ATTR_NAME_BLINK_INTERVAL, "30"}});
        // No physical drive device exists at this point, so a success that lit drive 0 alone would
        // be wrong; the full set is required.
        if (text(result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(blinking(), (std::vector<uint16_t>{0, 1, 2, 3, 7}));
            continue;
        }
        const std::vector<uint8_t> sent = DiscoveryScene::bmicOpcodesTo("ctl0");
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x16), 0);
        EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ), "physical drives: read failed");
    }
    // Guards against an empty pass: if no step left a controller without drives, the checks in the
    // loop would not have run at all.
    EXPECT_GT(visitsFailed, 0u) << "no identify fails the drive visit";
}

// The storage system BOX1 behind hba0 with drives 0 to 3, discovered by the whole device model as a
// new process discovers it; `fault` runs once the fleet is loaded.
void discoverBox(const std::function<void()> &fault)
{
    // The scene is brought up anew on each call, so one sweep step doesn't build on the devices of
    // the previous one. The fault callback is registered before the load that triggers it, and
    // faults and log are cleared after the enumeration so that the blink starts without them.
    LargeControllerScene::bringUp();
    DiscoveryScene::afterNextLoad(fault);
    DiscoveryScene::loadFleet(R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
        "serialNumber": "CTL1", "productId": "QEV2410s", "chassisSerialNumber": "BOX1", "physicalDrives": [)" +
                              LargeControllerScene::drivesNumbered({0, 1, 2, 3}) + "]}]}]}");
    DiscoveryScene::reenumerate();
    OstrelSim::clearFaults();
    OstrelSim::clearRequestLog();
}

// The IDENTIFY CONTROLLER requests that the box's discovery sends to box0.
uint32_t identifiesOfTheBox()
{
    // Uses discoverBox itself, so the count includes exactly the requests that a sweep step meets,
    // and drops the tap before the local it refers to goes away.
    uint32_t count = 0;
    discoverBox([&count] {
        OstrelSim::setRequestTap([&count](const OstrelSim::LogEntry &entry) {
            count += entry.function == OstrelSim::Function::ControlObject && entry.device == "box0" &&
                     entry.code == OSTREL_CONTROL_BMIC && entry.opcode == 0x11;
        });
    });
    OstrelSim::setRequestTap({});
    return count;
}

// A storage system blinks every drive below it, as a controller does: after a discovery in which
// one identify of the box failed, the blink lights drives 0 to 3 or sends nothing and names the
// read. The identifies fail in turn, in each of the three ways by turns, up to the drive visit's,
// which places no drive.
TEST(DeviceBlinkTest, BlinkingAStorageSystemAfterAFailedIdentifyLightsEveryDriveOrNothing)
{
    const std::string driveVisit = "physical drives: read failed";
    const uint32_t identifies = identifiesOfTheBox();
    std::set<std::string> refused;
    // The loop ends early once a refusal names the drive visit. Each occurrence is tried in one
    // kind only, so identify 4 fails in kind 4 % 3 = 1.
    for (uint32_t occurrence = 0; occurrence < identifies && !refused.contains(driveVisit); ++occurrence) {
        const auto kind = static_cast<sweep::FaultKind>(occurrence % 3);
        SCOPED_TRACE("identify " + std::to_string(occurrence) + ", " + sweep::kindName(kind));
        discoverBox([occurrence, kind] { sweep::injectAt({"box0", OSTREL_CONTROL_BMIC, 0x11}, occurrence, kind); });
        const Core::DevicePtr system =
            DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
        // If the failed identify cost the storage system itself, there is no device to blink and
        // the step proves nothing.
        if (system.get() == nullptr)
            continue;
        const Core::OperationReturn result = blink(system, {{ATTR_NAME_BLINK_INTERVAL, "30"}});
        if (text(result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(OstrelSim::controllerState("box0")->blinkingDrives, (std::vector<uint16_t>{0, 1, 2, 3}));
            continue;
        }
        EXPECT_FALSE(DiscoveryScene::sentTo("box0", 0x16));
        // Other refused reads are collected as well, and they are allowed; the check after the
        // loop needs just the one for the drive visit, without which the sweep missed its target.
        refused.insert(text(result, ATTR_NAME_REFUSED_READ));
    }
    EXPECT_TRUE(refused.contains(driveVisit)) << "no identify fails the box's drive visit";
}

} // namespace
