/*
 * Checks what a logical drive shows after it has been read from a simulated controller. A fleet
 * described in JSON is loaded and enumerated, the read operation is performed on the drive found,
 * and the attributes it published are compared as text with those of a table case. Switches,
 * refused requests and private attributes of the controller have to be set before the read they
 * are meant to affect. Other tests look at the physical drives a read marks as rebuilding, and at
 * the lighter read that refreshes only the progress.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/discovery/ReadExpandRebuildInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "foundation/Map.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DiscoveryScene;

using Expectations = std::vector<std::pair<const char *, std::string>>;

// Expecting this text demands that the attribute is missing, which is different from an attribute
// that is there and empty.
constexpr const char *kAbsent = "(absent)";

// The controller ctl0 with the further keys, holding the one logical drive described.
std::string fleetWith(const std::string &controllerKeys, const std::string &logicalDrive)
{
    // The keys are spliced in behind those the controller already has, so a text that is not empty
    // must begin with a comma. The drive text goes between the brackets unchanged and may hold
    // several objects parted by commas, as the erase test does.
    return simctl001With(controllerKeys + R"(, "logicalDrives": [)" + logicalDrive + "]");
}

// A fleet of one logical drive, read in full, and what the drive shows after.
struct ReadCase {
    const char *name;
    // Either empty or JSON keys with a leading comma, as fleetWith needs them.
    std::string controllerKeys;
    std::string logicalDrive;
    Expectations expected;
    // The states are compared in each case, so a case that names none demands a drive without
    // states.
    std::vector<std::string> states = {};
};

// Gives the drive's states in the order of its list, as plain strings that a case can be compared
// with. The order counts in that comparison.
std::vector<std::string> statesOf(const Core::DevicePtr &drive)
{
    std::vector<std::string> states;
    for (const Core::AttributeValue &state : drive->GetAttributeValue(ATTR_NAME_STATE).asList())
        states.push_back(state.toString().c_str());
    return states;
}

// Loads the fleet, finds its logical drive and performs the operation on it.
class LogicalDriveScene : public ::testing::Test {
protected:
    void SetUp() override { attachArraysAndLogicalDrives(); }
    // The switch is static and outlives the fixture. GoogleTest runs this even after a fatal
    // assertion has ended the test body, so later tests find the alignment switch off.
    void TearDown() override { CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false); }

    // Loads the fleet, enumerates it again and gives the first logical drive, or a null pointer
    // when there is none. Callers assert on the pointer before they use it. With several drives in
    // the fleet the first one need not be the one wanted, so such a test looks its drive up
    // itself.
    Core::DevicePtr load(const std::string &fleet)
    {
        loadFleet(fleet);
        reenumerate();
        const Core::DeviceList drives = devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE);
        return drives.empty() ? Core::DevicePtr() : *drives.begin();
    }

    // Performs a new read operation on each call, so a drive can be read twice in one test. Tests
    // that only look at the attributes ignore the result.
    Core::OperationReturn readInfo(const Core::DevicePtr &drive)
    {
        return drive->Perform(Core::DeviceOperationPtr(new Operations::ReadLogicalDriveInfo()));
    }

    // Checks only the attributes named, so others on the device go unnoticed unless a case expects
    // them absent. A mismatch does not stop the rest from being compared, and the name is printed
    // with it.
    static void expectAttributes(const Core::DevicePtr &device, const Expectations &expected)
    {
        for (const auto &[name, value] : expected)
            EXPECT_EQ(attributeOrAbsent(device, name), value) << name;
    }

    // Runs one table case from load to comparison. A fatal assertion in here leaves only this
    // function, so the loop of the caller goes on with the next case.
    void expectRead(const ReadCase &c)
    {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive = load(fleetWith(c.controllerKeys, c.logicalDrive));
        ASSERT_NE(drive.get(), nullptr);
        EXPECT_TRUE(readInfo(drive).IsSuccess());
        expectAttributes(drive, c.expected);
        EXPECT_EQ(statesOf(drive), c.states);
    }
};

// Sizes here can be followed by hand: two drives of 6000000000 blocks total 12000000000. Without
// large physical drives the same count reads 4294967295, the largest 32-bit value, and so does the
// offset 4294967296, which is just one more. A drive is big by its size, as with 5000000000
// blocks, or by its flag, as with 100. Parity shift 4 reads as 16 stripes and 9 as unknown, while
// a layout that names no distribution reads left asymmetric. The identity case also expects no
// alignment size, because the alignment switch is off.
const ReadCase decodeCases[] = {
    {"a two-drive mirror is RAID 1 without parity attributes",
     "",
     R"({"number": 0, "faultTolerance": 2, "drives": [0, 1]})",
     {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
      {ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE, "1"},
      {ATTR_NAME_PARITY_SHIFT, kAbsent},
      {ATTR_NAME_PARITY_DISTRIBUTION, kAbsent},
      {ATTR_NAME_PARITY_GROUP_COUNT, kAbsent}}},
    {"a four-drive mirror is RAID 10",
     "",
     R"({"number": 0, "faultTolerance": 2, "drives": [0, 1, 2, 3]})",
     {{ATTR_NAME_RAID, ATTR_VALUE_RAID_10}, {ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE, "2"}}},
    {"parity groups make RAID 50 with its group count and parity layout",
     "",
     R"({"number": 0, "faultTolerance": 3, "parityGroups": 2, "drives": [0, 1, 2, 3, 4, 5],
         "layout": {"parityShift": 4, "parityDistribution": 7}})",
     {{ATTR_NAME_RAID, ATTR_VALUE_RAID_50},
      {ATTR_NAME_PARITY_GROUP_COUNT, "2"},
      {ATTR_NAME_PARITY_SHIFT, ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES},
      {ATTR_NAME_PARITY_DISTRIBUTION, ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC}}},
    {"a triple mirror over parity groups has no level yet parity attributes",
     "",
     R"({"number": 0, "faultTolerance": 6, "parityGroups": 1, "drives": [0, 1, 2], "layout": {"parityShift": 9}})",
     {{ATTR_NAME_RAID, kAbsent},
      {ATTR_NAME_PARITY_SHIFT, ATTR_VALUE_PARITY_SHIFT_UNKNOWN},
      {ATTR_NAME_PARITY_DISTRIBUTION, ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC}}},
    {"identity, geometry and sizes",
     "",
     R"({"number": 0, "label": "System", "identifier": "600508B1001C4D7A00000000000000AB", "blocks": 2000,
         "faultTolerance": 2, "drives": [0, 1],
         "layout": {"signature": 2712847316, "otherSignature": 7, "stripeSize": 128, "dataOffset": 2048,
                    "blocksPerDrive": 1000, "heads": 255, "sectors": 32, "cylinders": 1023, "biosFlags": 3,
                    "stripeLockUp": true}})",
     {{ATTR_NAME_SIGNATURE, "2712847316"},
      {ATTR_NAME_SIGNATURE_OTHER, "7"},
      {ATTR_NAME_STRIPE_SIZE, "128"},
      {ATTR_NAME_DATA_OFFSET, "2048"},
      {ATTR_NAME_HEADS, "255"},
      {ATTR_NAME_SECTORS, "32"},
      {ATTR_NAME_CYLINDERS, "1023"},
      {ATTR_NAME_BLOCKS_PER_DRIVE, "1000"},
      {ATTR_NAME_TOTAL_BLOCKS, "2000"},
      {ATTR_NAME_USEABLE_BLOCKS, "2000"},
      {ATTR_NAME_BLOCK_SIZE, "512"},
      {ATTR_NAME_BOOT_SUPPORT, ATTR_VALUE_BOOT_SUPPORT_DISABLED},
      {ATTR_NAME_IS_VOLUME_HIDDEN, ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE},
      {ATTR_NAME_LOGICAL_DRIVE_NAME, "System"},
      {ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, "600508B1001C4D7A00000000000000AB"},
      {ATTR_NAME_IS_BIG_LOGICAL_DRIVE, kAbsent},
      {ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED},
      {ATTR_NAME_ALIGNMENT_SIZE, kAbsent}},
     {ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP}},
    {"the identification page stands in when identify leaves the identifier out",
     "",
     R"({"number": 0, "drives": [0], "identifier": "600508B1001C4D7A00000000000000CD",
         "identifyReportsIdentifier": false})",
     {{ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, "600508B1001C4D7A00000000000000CD"}}},
    {"an all-zero identifier is none",
     "",
     R"({"number": 0, "drives": [0]})",
     {{ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, kAbsent}}},
    {"a drive past 32 bits of blocks is big and counts them in full",
     "",
     R"({"number": 0, "blocks": 5000000000, "drives": [0]})",
     {{ATTR_NAME_USEABLE_BLOCKS, "5000000000"},
      {ATTR_NAME_IS_BIG_LOGICAL_DRIVE, ATTR_VALUE_IS_BIG_LOGICAL_DRIVE_TRUE}}},
    {"the big-drive flag alone makes a drive big",
     "",
     R"({"number": 0, "blocks": 100, "drives": [0], "layout": {"bigDrive": true}})",
     {{ATTR_NAME_USEABLE_BLOCKS, "100"}, {ATTR_NAME_IS_BIG_LOGICAL_DRIVE, ATTR_VALUE_IS_BIG_LOGICAL_DRIVE_TRUE}}},
    {"wide per-drive blocks on a controller of drives over 2 TiB",
     R"(, "raid": {"largePhysicalDrives": true})",
     R"({"number": 0, "drives": [0, 1], "layout": {"blocksPerDrive": 6000000000, "dataOffset": 4294967296}})",
     {{ATTR_NAME_BLOCKS_PER_DRIVE, "6000000000"},
      {ATTR_NAME_TOTAL_BLOCKS, "12000000000"},
      {ATTR_NAME_DATA_OFFSET, "4294967296"}}},
    {"wide per-drive blocks on a controller without them stay at the 32-bit mark",
     "",
     R"({"number": 0, "drives": [0, 1], "layout": {"blocksPerDrive": 6000000000, "dataOffset": 4294967296}})",
     {{ATTR_NAME_BLOCKS_PER_DRIVE, "4294967295"}, {ATTR_NAME_DATA_OFFSET, "4294967295"}}},
    {"a drive whose cache is disabled has no accelerator",
     "",
     R"({"number": 0, "drives": [0], "state": {"cacheDisabled": true}})",
     {{ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED}}},
    {"the accelerator of a drive behind a controller of more drives",
     R"(, "maxLogicalDrives": 64)",
     R"({"number": 0, "drives": [0], "state": {"cacheDisabled": true}})",
     {{ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED}}},
};

TEST_F(LogicalDriveScene, PublishesTheConfigurationAndIdentity)
{
    // Each case loads a fleet of its own, so no attribute of one case reaches the next.
    for (const ReadCase &c : decodeCases)
        expectRead(c);
}

TEST_F(LogicalDriveScene, AlignsByTheExponentWhileTheSwitchIsOn)
{
    struct Case {
        const char *name;
        uint64_t dataOffset;
        int exponent;
        const char *expected;
    };
    // The size is 512 bytes times two to the exponent, provided the data offset is a multiple of
    // that many blocks. Exponent 11 gives 2048 blocks, and 2048 * 512 = 1048576. Offset 32 is no
    // multiple of 2048 and falls back to 512. Exponent 15 gives 32768 * 512 = 16777216, and from
    // 16 on the size is 512 again. The last two cases use offset 0, which fits any alignment, so
    // the exponent alone decides them.
    const Case cases[] = {
        {"1 MiB on an offset of 2048 blocks", 2048, 11, "1048576"},
        {"an offset off the alignment", 32, 11, "512"},
        {"the largest exponent", 32768, 15, "16777216"},
        {"an exponent past the width counts as 512 bytes", 0, 16, "512"},
        {"the largest byte value", 0, 255, "512"},
    };
    // Has to be on before the read, as the size is left out otherwise.
    CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The numbers are joined into the JSON as decimal text, and the two braces at the end
        // close the layout and the drive.
        const Core::DevicePtr drive = load(fleetWith("", R"({"number": 0, "drives": [0], "layout": {"dataOffset": )" +
                                                             std::to_string(c.dataOffset) + R"(, "alignment": )" +
                                                             std::to_string(c.exponent) + "}}"));
        ASSERT_NE(drive.get(), nullptr);
        readInfo(drive);
        EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_ALIGNMENT_SIZE), c.expected);
    }
}

TEST_F(LogicalDriveScene, AFailedSenseFailsTheReadAndOtherFailuresOnlyLeaveTheirAttributesOut)
{
    struct Case {
        const char *name;
        uint8_t opcode;
        bool success;
        // Requests the read must not send once the one under test has failed.
        std::vector<uint8_t> notSent;
        Expectations expected;
    };
    // A failed configuration ends the read before the four other requests listed, so even the
    // status stays absent. A failed status also fails the read, but the RAID level decoded before
    // it remains. When identify fails, only what it supplies is missing, such as the name. A
    // failed cache status is not shown as absent: the accelerator then reads disabled, and the
    // read still succeeds.
    const Case cases[] = {
        {"configuration",
         0x50,
         false,
         {0x10, 0xC1, 0x12, 0x70},
         {{ATTR_NAME_RAID, kAbsent}, {ATTR_NAME_ARRAY_ACCELERATOR, kAbsent}, {ATTR_NAME_STATUS, kAbsent}}},
        {"status", 0x12, false, {0x70}, {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}, {ATTR_NAME_STATUS, kAbsent}}},
        {"identify logical drive",
         0x10,
         true,
         {},
         {{ATTR_NAME_LOGICAL_DRIVE_NAME, kAbsent}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
        {"cache status",
         0xC1,
         true,
         {},
         {{ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive =
            load(fleetWith("", R"({"number": 0, "label": "Sys", "faultTolerance": 2, "drives": [0, 1], "status": 0})"));
        ASSERT_NE(drive.get(), nullptr);
        // The request is made to fail only now, after the load, so that enumeration still finds
        // the drive.
        failBmic("ctl0", c.opcode);
        // Loading sends requests of its own. They are dropped from the log so that the check below
        // sees those of the read alone.
        OstrelSim::clearRequestLog();
        EXPECT_EQ(readInfo(drive).IsSuccess(), c.success);
        expectAttributes(drive, c.expected);
        // The opcode is turned into an int for the message because a uint8_t would be printed as a
        // character.
        for (uint8_t opcode : c.notSent)
            EXPECT_FALSE(sentTo("ctl0", opcode)) << int(opcode);
    }
}

// The status picks the kind of progress: 4 and 5 count as a rebuild, 10 and 12 as an expansion,
// and status 0 shows neither even with 7 blocks left. The percentage is the part already done:
// (1000 - 250) / 1000 gives 75 for the rebuild, and (2000 - 500) / 2000 gives 75 for the
// expansion. It is left out when more blocks are left than the drive holds, or when the drive has
// none, where the division would be by zero; the count of blocks left is published in both cases.
const ReadCase progressCases[] = {
    {"a rebuild a quarter left",
     "",
     R"({"number": 0, "status": 5, "drives": [0, 1], "faultTolerance": 2,
         "layout": {"blocksPerDrive": 1000}, "state": {"blocksLeft": 250}})",
     {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_RECOVERING},
      {ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, "250"},
      {ATTR_NAME_REBUILD_PERCENT_COMPLETE, "75.000000"},
      {ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, kAbsent}}},
    {"more blocks left than the drive holds give no percentage",
     "",
     R"({"number": 0, "status": 5, "drives": [0], "layout": {"blocksPerDrive": 1000}, "state": {"blocksLeft": 1500}})",
     {{ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, "1500"}, {ATTR_NAME_REBUILD_PERCENT_COMPLETE, kAbsent}}},
    {"a drive of no blocks gives no percentage",
     "",
     R"({"number": 0, "status": 5, "drives": [0], "state": {"blocksLeft": 0}})",
     {{ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, "0"}, {ATTR_NAME_REBUILD_PERCENT_COMPLETE, kAbsent}}},
    {"the wide count of blocks left on a controller of large drives",
     R"(, "raid": {"largeLogicalDrives": true, "largePhysicalDrives": true})",
     R"({"number": 0, "status": 5, "drives": [0], "blocks": 10000000000, "state": {"blocksLeft": 5000000000}})",
     {{ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, "5000000000"}, {ATTR_NAME_REBUILD_PERCENT_COMPLETE, "50.000000"}}},
    {"ready for recovery has not started",
     "",
     R"({"number": 0, "status": 4, "drives": [0], "blocks": 1000, "state": {"blocksLeft": 1000}})",
     {{ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, "1000"}, {ATTR_NAME_REBUILD_PERCENT_COMPLETE, "0.000000"}}},
    {"an expansion counts against the useable blocks",
     "",
     R"({"number": 0, "status": 10, "drives": [0, 1], "blocks": 2000, "state": {"blocksLeft": 500}})",
     {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_EXPANDING},
      {ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, "500"},
      {ATTR_NAME_EXPAND_PERCENT_COMPLETE, "75.000000"},
      {ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, kAbsent}}},
    {"a queued expansion has not started",
     "",
     R"({"number": 0, "status": 12, "drives": [0], "blocks": 2000, "state": {"blocksLeft": 2000}})",
     {{ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, "2000"}, {ATTR_NAME_EXPAND_PERCENT_COMPLETE, "0.000000"}}},
    {"an OK drive shows media exchange and expand failure but no progress",
     "",
     R"({"number": 0, "status": 0, "drives": [0], "state": {"blocksLeft": 7, "mediaExchanged": 1,
         "expandFailure": 1}})",
     {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_MEDIA_EXCHANGE_READY, ATTR_VALUE_MEDIA_EXCHANGE_READY_TRUE},
      {ATTR_NAME_EXPAND_FAILURE, ATTR_VALUE_EXPAND_FAILURE_TRUE},
      {ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, kAbsent},
      {ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, kAbsent}}},
    {"an OK drive under erase reads erasing",
     "",
     R"({"number": 0, "status": 0, "drives": [0], "state": {"unitFlags": 128}})",
     {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS}}},
    {"a multi-path controller reports the cabling",
     R"(, "multiPath": true)",
     R"({"number": 0, "drives": [0], "state": {"cablingFlags": 2}})",
     {{ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE}}},
    {"a controller of one path reports none",
     "",
     R"({"number": 0, "drives": [0], "state": {"cablingFlags": 2}})",
     {{ATTR_NAME_MULTI_DOMAIN_STATUS, kAbsent}}},
};

TEST_F(LogicalDriveScene, PublishesTheStatusAndProgress)
{
    // States are compared here too, so these cases also demand that progress and status add none
    // to the list.
    for (const ReadCase &c : progressCases)
        expectRead(c);
}

// Physical drives of the given device numbers put below the controller by hand, as drive
// discovery would.
void addPhysicalDrives(const Core::DevicePtr &controller, std::initializer_list<unsigned short> numbers)
{
    // The record is empty because the tests need only the device number, by which a read finds the
    // drives to mark. The pointer made here shares ownership with the controller's list of
    // children.
    for (unsigned short number : numbers)
        controller->AddChildDevice(Core::DevicePtr(new Schema::PhysicalDrive(OstrelDeviceRecord(), number, 0)));
}

// Gives the device numbers of the physical drives whose status reads rebuilding, in the order the
// device search returns them. The expected lists depend on that order.
std::vector<std::string> rebuildingDrives()
{
    std::vector<std::string> numbers;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
        // A drive added by hand may have no status at all, so the lookup is the one that tolerates
        // a missing attribute.
        if (attributeOrAbsent(drive, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_REBUILDING)
            numbers.push_back(attribute(drive, ATTR_NAME_DEVICE_NUMBER));
    }
    return numbers;
}

TEST_F(LogicalDriveScene, MarksTheDrivesBeingRebuiltByTheControllersNumbering)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        std::string state;
        std::vector<std::string> expected;
    };
    // Without the SAS features 128 is taken off the number reported: 130 names drive 2 and 131 in
    // the extended field names drive 3. With them 130 is drive 130 itself. When neither field
    // names a drive, the percentages decide, and only those strictly between 0 and 100 count: 50,
    // 1 and 99 mark drives 2, 131 and 132, while 0 and 100 leave drives 3 and 130 unmarked.
    const Case cases[] = {
        {"without the SAS features the drive field counts from 128",
         R"(, "sas": false)",
         R"({"rebuildingDrive": 130})",
         {"2"}},
        {"with them it is the device number", "", R"({"rebuildingDrive": 130})", {"130"}},
        {"the extended field", R"(, "sas": false)", R"({"extendedRebuildingDrive": 131})", {"3"}},
        {"else every drive part-way through its rebuild",
         R"(, "maxPhysicalDrives": 256)",
         R"({"rebuildPercent": [{"drive": 2, "percent": 50}, {"drive": 3, "percent": 0},
             {"drive": 130, "percent": 100}, {"drive": 131, "percent": 1}, {"drive": 132, "percent": 99}]})",
         {"2", "131", "132"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive =
            load(fleetWith(c.controllerKeys, R"({"number": 0, "status": 5, "drives": [0], "state": )" + c.state + "}"));
        ASSERT_NE(drive.get(), nullptr);
        // The read marks drives that are already there, so they are added before it. Numbers 2 and
        // 130, like 3 and 131, lie 128 apart, so a number converted the wrong way marks a drive
        // that exists and the comparison shows it.
        addPhysicalDrives(firstController(), {2, 3, 130, 131, 132});
        readInfo(drive);
        EXPECT_EQ(rebuildingDrives(), c.expected);
    }
}

// A box of 256 physical drives whose identification was refused when it was first found has the
// default limits: its logical drives are read into replies of the record's size, without the part
// that follows it. The next discovery reads the box's own limits, and a logical drive read after it
// marks the drives being rebuilt, which that part names, as in a process that never met the refusal.
TEST_F(LogicalDriveScene, ABoxFirstFoundWithoutItsIdentificationReadsItsLogicalDrivesWholeAfterTheNextDiscovery)
{
    // Runs the whole sequence once, with or without the refusal, and gives the drives marked at
    // the end. Both runs share this code, so the refusal is the only difference between them.
    const auto readAfterRediscovery = [this](bool refused) {
        // The refusal has to be armed before the discovery below, as it takes effect on the load
        // that follows.
        if (refused)
            refuseFirstAfterNextLoad("box0", 0x11);
        const Core::DevicePtr system = discoverStorageSystem(
            R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "productId": "QEV2410s",
            "chassisSerialNumber": "BOX1", "maxPhysicalDrives": 256,
            "physicalDrives": [{"number": 0}, {"number": 1}],
            "logicalDrives": [{"number": 0, "status": 5, "drives": [0, 1], "faultTolerance": 2,
                               "state": {"rebuildPercent": [{"drive": 1, "percent": 50}]}}]}]}]})");
        // A fatal assertion cannot be used in a function that returns a value, so a missing system
        // is reported as a text that no drive number equals. Were both runs to fail this way they
        // would still agree, and the last comparison of the test would catch it.
        if (system.get() == nullptr)
            return std::vector<std::string>{"(no storage system)"};
        // The logical drive is put below the system by hand, under number 0, the one the box
        // describes.
        const Core::DevicePtr drive(new Schema::LogicalDrive(0, OstrelDeviceRecord(), false, ""));
        system->AddChildDevice(drive);
        addPhysicalDrives(system, {0, 1});
        // This read works with the limits found first, which after a refusal are the default ones.
        readInfo(drive);
        // What the box's next reenumeration does first: it takes the records of the box found again.
        dynamic_cast<Schema::StorageSystem &>(*system).RefreshDeviceRecords();
        // The same drive is read again, now with the refreshed records, and this is the read that
        // has to mark the drives.
        readInfo(drive);
        return rebuildingDrives();
    };
    const std::vector<std::string> afterRefusal = readAfterRediscovery(true);
    const std::vector<std::string> fresh = readAfterRediscovery(false);
    EXPECT_EQ(afterRefusal, fresh);
    // Comparing the two runs alone would also pass if neither marked anything. Drive 1 stands at
    // 50 percent and is the only one to be marked.
    EXPECT_EQ(fresh, std::vector<std::string>{"1"});
}

TEST_F(LogicalDriveScene, ListsEachActiveSpareWithTheDriveItReplaces)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        std::string spares;
        std::vector<std::pair<unsigned short, unsigned short>> expected;
    };
    // Each expected pair is the spare and the drive it replaces. Without the SAS features the
    // element 131 means 131 - 128 = 3, while with them 3 is taken as it stands. Drives 300 and 290
    // lie beyond the 255 a byte can hold, so that case passes only if the elements are read as 16
    // bits.
    const Case cases[] = {
        {"without the SAS features the element counts from 128",
         R"(, "sas": false)",
         R"("activeSpares": [5], "state": {"spareToReplace": [{"spare": 5, "replaces": 131}]})",
         {{5, 3}}},
        {"with them it is the device number",
         "",
         R"("activeSpares": [5], "state": {"spareToReplace": [{"spare": 5, "replaces": 3}]})",
         {{5, 3}}},
        {"16-bit elements of a controller of more drives",
         R"(, "maxPhysicalDrives": 512)",
         R"("activeSpares": [300], "state": {"spareToReplace": [{"spare": 300, "replaces": 290}]})",
         {{300, 290}}},
        {"no active spare leaves no list", "", R"("state": {})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive =
            load(fleetWith(c.controllerKeys, R"({"number": 0, "drives": [0], )" + c.spares + "}"));
        ASSERT_NE(drive.get(), nullptr);
        readInfo(drive);
        std::vector<std::pair<unsigned short, unsigned short>> found;
        // The list is a private attribute and is missing when no spare is active. Asking first
        // leaves the result empty, which is what the last case expects.
        if (drive->HasPrivateAttribute(ATTR_NAME_ACTIVE_SPARE_FOR_LIST)) {
            const auto list = drive->GetPrivateAttribute(ATTR_NAME_ACTIVE_SPARE_FOR_LIST)
                                  .as<Common::map<unsigned short, unsigned short>>();
            for (const auto &[spare, replaced] : list)
                found.emplace_back(spare, replaced);
        }
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(LogicalDriveScene, PublishesTheSpareStatesByTheSwitches)
{
    struct Case {
        const char *name;
        bool experimental;
        bool predictive;
        int bits;
        Expectations expected;
    };
    // Bits are numbered from the lowest. 0x15 is 10101 in binary, so bits 0, 2 and 4 are set and
    // their attributes read true, while bits 1, 3 and 5 read false rather than being left out.
    // 0xFF sets each bit, so the absences in the second case come from the switches and not from
    // the value. In 0x80 only bit 7 is set, which reads as a predictive rebuild that is complete
    // and no longer active.
    const Case cases[] = {
        {"bits 0 to 5 in table order",
         true,
         false,
         0x15,
         {{ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED, ATTR_VALUE_VOLUME_SPARE_STATUS_DESIGNATED_TRUE},
          {ATTR_NAME_VOLUME_SPARE_STATUS_REBUILDING, ATTR_VALUE_VOLUME_SPARE_STATUS_REBUILDING_FALSE},
          {ATTR_NAME_VOLUME_SPARE_STATUS_SPARE_REBUILT, ATTR_VALUE_VOLUME_SPARE_STATUS_SPARE_REBUILT_TRUE},
          {ATTR_NAME_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED, ATTR_VALUE_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED_FALSE},
          {ATTR_NAME_VOLUME_SPARE_STATUS_ACTIVATED, ATTR_VALUE_VOLUME_SPARE_STATUS_ACTIVATED_TRUE},
          {ATTR_NAME_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION,
           ATTR_VALUE_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION_FALSE},
          {ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE, kAbsent}}},
        {"nothing without the experimental switch",
         false,
         false,
         0xFF,
         {{ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED, kAbsent},
          {ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE, kAbsent}}},
        {"the predictive pair whatever the switch",
         false,
         true,
         0x80,
         {{ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED, kAbsent},
          {ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE,
           ATTR_VALUE_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE_FALSE},
          {ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE,
           ATTR_VALUE_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE_TRUE}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, on or off, so that one case does not pass its switch on to the next.
        CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, c.experimental);
        const Core::DevicePtr drive = load(
            fleetWith("", R"({"number": 0, "drives": [0], "state": {"spareStatus": )" + std::to_string(c.bits) + "}}"));
        ASSERT_NE(drive.get(), nullptr);
        // The load brings in the controller this attribute belongs to, and the read consults it,
        // so it is published between the two.
        if (c.predictive)
            Core::AttributePublisher::Publish(
                *firstController(), Core::PrivateAttribute(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                           Common::Any(ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED)));
        readInfo(drive);
        expectAttributes(drive, c.expected);
    }
    // TearDown resets only the alignment switch, so this one is switched off here for the tests
    // that follow.
    CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, false);
}

// Drive 1 of a controller of 64 logical drives, whose erase-progress reply carries its word.
TEST_F(LogicalDriveScene, PublishesTheEraseStateOfADriveBeingErased)
{
    struct Case {
        const char *name;
        uint16_t word;
        Expectations expected;
    };
    // The high byte of the word is the percentage, the upper half of the low byte the pattern and
    // the lower half the status. In 0x3242 these are 0x32 = 50 percent, pattern value 4, which is
    // the third, and status 2, erasing. 0x00E1 has the unknown pattern value E and status 1,
    // queued. 0x7F23 has status 3, completed, so its other two parts are ignored. Status 6 is
    // unknown and reads erasing.
    const Case cases[] = {
        {"erasing with the third pattern, half done",
         0x3242,
         {{ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_ERASING},
          {ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_3},
          {ATTR_NAME_ERASE_PERCENT_COMPLETE, "50"}}},
        {"queued, an unknown pattern reads as the second",
         0x00E1,
         {{ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE},
          {ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_2},
          {ATTR_NAME_ERASE_PERCENT_COMPLETE, "0"}}},
        {"a completed erase has no pattern or percentage",
         0x7F23,
         {{ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_COMPLETED},
          {ATTR_NAME_ERASE_PATTERN, kAbsent},
          {ATTR_NAME_ERASE_PERCENT_COMPLETE, kAbsent}}},
        {"an unknown status reads erasing", 0x0006, {{ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_ERASING}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The drive that load returns is ignored, because it is the first of two and the erase
        // belongs to the second. A word taken from the place of drive 0 would give the wrong
        // state. The word is written in decimal, since JSON has no hexadecimal numbers.
        load(fleetWith(
            R"(, "maxLogicalDrives": 64)",
            R"({"number": 0, "drives": [0]}, {"number": 1, "drives": [1], "status": 15, "state": {"eraseWord": )" +
                std::to_string(c.word) + "}}"));
        const Core::DevicePtr drive = deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, "1");
        ASSERT_NE(drive.get(), nullptr);
        readInfo(drive);
        expectAttributes(drive, c.expected);
    }
}

TEST_F(LogicalDriveScene, ReportsSurfaceAnalysisOfHealthyParityDrives)
{
    struct Case {
        const char *name;
        std::string logicalDrive;
        Expectations expected;
    };
    // Left open after its last comma, so each case adds its remaining keys and the closing brace.
    const std::string raid5 = R"({"number": 0, "faultTolerance": 3, "drives": [0, 1, 2], )";
    // The upper half of the status byte tells the errors and the lower half the parity
    // initialisation. 48 is 0x30: 3 means both passes and 0 in progress. 19 is 0x13: 1 is the
    // previous pass and 3 failed. 37 is 0x25: 2 is the current pass and 5 not started, although 5
    // includes the bit that alone means completed. The mirror and the failed drive carry 48 as
    // well, so only the level or the status of the drive can account for their missing attributes.
    const Case cases[] = {
        {"errors in both passes while parity initialises",
         raid5 + R"("state": {"surface": {"status": 48, "passTime": 90, "passCount": 4, "blocksReassigned": 2}}})",
         {{ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR, ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_BOTH_PASSES},
          {ATTR_NAME_PARITY_INITIALIZATION_STATUS, ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS},
          {ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE, "0"},
          {ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME, "90"},
          {ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT, "4"},
          {ATTR_NAME_SURFACE_ANALYSIS_BLOCKS_REASSIGNED, "2"}}},
        {"an error of the previous pass, failed initialisation",
         raid5 + R"("state": {"surface": {"status": 19}}})",
         {{ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR, ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_PREVIOUS_PASS},
          {ATTR_NAME_PARITY_INITIALIZATION_STATUS, ATTR_VALUE_PARITY_INITIALIZATION_STATUS_FAILED}}},
        {"not started before completed",
         raid5 + R"("state": {"surface": {"status": 37}}})",
         {{ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR, ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_CURRENT_PASS},
          {ATTR_NAME_PARITY_INITIALIZATION_STATUS, ATTR_VALUE_PARITY_INITIALIZATION_STATUS_NOT_STARTED},
          {ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE, kAbsent}}},
        {"completed",
         raid5 + R"("state": {"surface": {"status": 1}}})",
         {{ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR, kAbsent},
          {ATTR_NAME_PARITY_INITIALIZATION_STATUS, ATTR_VALUE_PARITY_INITIALIZATION_STATUS_COMPLETED}}},
        {"a mirror has none",
         R"({"number": 0, "faultTolerance": 2, "drives": [0, 1], "state": {"surface": {"status": 48}}})",
         {{ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR, kAbsent},
          {ATTR_NAME_PARITY_INITIALIZATION_STATUS, kAbsent},
          {ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME, kAbsent}}},
        {"a failed parity drive has none",
         raid5 + R"("status": 1, "state": {"surface": {"status": 48}}})",
         {{ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR, kAbsent}, {ATTR_NAME_PARITY_INITIALIZATION_STATUS, kAbsent}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive = load(fleetWith("", c.logicalDrive));
        ASSERT_NE(drive.get(), nullptr);
        readInfo(drive);
        expectAttributes(drive, c.expected);
    }
}

TEST_F(LogicalDriveScene, TheLightReadRefreshesTheProgressOntoTheDriveAndIntoTheResult)
{
    struct Case {
        const char *name;
        std::string logicalDrive;
        bool offered;
        Expectations expected; // on the drive and in the result alike
    };
    // The percentages follow the same sum as in the full read: (2000 - 500) / 2000 gives 75 and
    // (1000 - 100) / 1000 gives 90. 4294967295 blocks left is an ordinary count, published in
    // full, but exceeds the 1000 of the drive and so has no percentage. Ready for recovery differs
    // from the full read, which does publish the blocks left for status 4.
    const Case cases[] = {
        {"an expansion",
         R"({"number": 0, "status": 10, "drives": [0], "blocks": 2000, "state": {"blocksLeft": 500}})",
         true,
         {{ATTR_NAME_EXPAND_PERCENT_COMPLETE, "75.000000"}, {ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, "500"}}},
        {"a rebuild",
         R"({"number": 0, "status": 5, "drives": [0], "blocks": 1000, "state": {"blocksLeft": 100}})",
         true,
         {{ATTR_NAME_REBUILD_PERCENT_COMPLETE, "90.000000"}, {ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, "100"}}},
        {"all 32 bits of blocks left, beyond the drive",
         R"({"number": 0, "status": 5, "drives": [0], "blocks": 1000, "state": {"blocksLeft": 4294967295}})",
         true,
         {{ATTR_NAME_REBUILD_PERCENT_COMPLETE, kAbsent}, {ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, "4294967295"}}},
        {"ready for recovery leaves no blocks left",
         R"({"number": 0, "status": 4, "drives": [0], "blocks": 1000, "state": {"blocksLeft": 1000}})",
         true,
         {{ATTR_NAME_REBUILD_PERCENT_COMPLETE, "0.000000"}, {ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, kAbsent}}},
        {"a healthy drive is not offered it",
         R"({"number": 0, "status": 0, "drives": [0], "blocks": 1000})",
         false,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive = load(fleetWith("", c.logicalDrive));
        ASSERT_NE(drive.get(), nullptr);
        // The full read puts the status and a first set of progress figures on the drive. An
        // attribute expected absent after the light read must therefore have been removed by it.
        readInfo(drive);
        // Held in a variable because the same operation is first asked whether it applies and then
        // performed.
        Core::DeviceOperationPtr light(new Operations::ReadExpandRebuildInfo());
        const Core::FilterReturn answer = light->GetFilter()->Apply(drive);
        EXPECT_EQ(answer.IsAvailable(), c.offered);
        // The drive that is not offered the operation must be given the reason, and the operation
        // is then not performed on it.
        if (!c.offered) {
            EXPECT_EQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON), ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            continue;
        }
        // Drops the requests of the load and the full read, so the comparison of opcodes below
        // covers the light read alone.
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = drive->Perform(light);
        EXPECT_TRUE(result.IsSuccess());
        // One status request is the whole cost of the light read. The comparison is exact, so a
        // further request or a repeated one fails it.
        EXPECT_EQ(bmicOpcodesTo("ctl0"), std::vector<uint8_t>{0x12});
        for (const auto &[name, value] : c.expected) {
            EXPECT_EQ(attributeOrAbsent(drive, name), value) << name;
            // The result carries its own copy of the figures, so it is checked apart from the
            // drive: either could be right while the other is missing a value.
            EXPECT_EQ(result.HasAttribute(name) ? std::string(result.GetAttribute(name).c_str()) : kAbsent, value)
                << name;
        }
    }
}

TEST_F(LogicalDriveScene, AFailedLightReadRemovesTheProgressAndFails)
{
    const Core::DevicePtr drive = load(
        fleetWith("", R"({"number": 0, "status": 5, "drives": [0], "blocks": 1000, "state": {"blocksLeft": 100}})"));
    ASSERT_NE(drive.get(), nullptr);
    // Leaves 100 blocks and 90 percent on the drive, so that their absence at the end shows a
    // removal and not merely that nothing was ever published.
    readInfo(drive);
    // Comes after the full read, which needs the same status request and would fail without it.
    failBmic("ctl0", 0x12);
    const Core::OperationReturn result =
        drive->Perform(Core::DeviceOperationPtr(new Operations::ReadExpandRebuildInfo()));
    EXPECT_FALSE(result.IsSuccess());
    EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_BLOCKS_LEFT_TO_REBUILD), kAbsent);
    EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_REBUILD_PERCENT_COMPLETE), kAbsent);
    // Only the progress goes. The status published by the full read stays, although the request
    // that failed is the one that reports it.
    EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_RECOVERING);
}

} // namespace
