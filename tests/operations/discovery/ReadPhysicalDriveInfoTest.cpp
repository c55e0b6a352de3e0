/*
 * Checks how a physical-drive read turns a simulated controller's replies into attributes on the
 * drive. Except in the test of shortened replies, the path is the same: a JSON fleet with one
 * described drive is loaded, the controller is enumerated, the drive is hung below it by hand, the
 * read is performed and attribute texts are compared. The fleet, its request log and the injected
 * command failures are shared by the helpers, so loading must come before enumerating, and the log
 * is cleared and failures are set only just before the read being checked.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/ReadPhysicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"

#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

using Expected = std::map<std::string, std::string>;
// Expected text for an attribute that the drive must not have. It is compared with what
// attributeOrAbsent gives, so the two strings have to stay identical.
constexpr const char *absent = "(absent)";

// Tests that go through the simulator call this once, before their first loadFleet; the one call
// then serves all the fleets that a table of cases loads in turn.
void attachDriveRead()
{
    attachDiscovery();
    Operations::InstallSchemaHooks();
}

// ctl0 with one physical drive, number 3, described by the given keys, and the controller keys.
std::string fleetWithDrive(const std::string &driveKeys, const std::string &controllerKeys = "")
{
    // Both key strings are spliced in as raw JSON text, so each must be empty or begin with a
    // comma. The drive keys come after the defaults inside the same object, which lets a case
    // override one: with "blocks" 0 the object holds "blocks" twice, 1000 and then 0, and the
    // expected results depend on the later value counting.
    return simctl001With(controllerKeys + R"(, "physicalDrives": [{"number": 3, "vendorId": "QUARN",
        "productId": "DG0146FARVU", "serialNumber": "SIMPD3", "firmwareRevision": "HPD6", "blocks": 1000,
        "port": "1I", "box": 1, "bay": 4, "wwid": "5000C50010A1B230")" +
                         driveKeys + "}]");
}

// Drive 3 put below ctl0 as physical-drive discovery would, before the read (performed directly,
// as a host that attached the read to drives performs it).
Core::DevicePtr driveBelowController(int driveType = 0)
{
    // Enumerating must come first, because firstController looks for the controller of the fleet
    // loaded last. The number 3 given to the new drive has to match the "number" in
    // fleetWithDrive, or the read would ask about a drive that the fleet doesn't describe.
    reenumerate();
    Core::DevicePtr controller = firstController();
    Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord{}, 3, driveType));
    controller->AddChildDevice(drive);
    return drive;
}

// A new operation object is made for each call, so a test can read the same drive twice and see
// what the second read does to attributes left by the first.
Core::OperationReturn read(const Core::DevicePtr &drive)
{
    return drive->Perform(Core::DeviceOperationPtr(new Operations::ReadPhysicalDriveInfo()));
}

// Loads ctl0 with drive 3 so described, reads the drive and gives it.
Core::DevicePtr readDrive(const std::string &driveKeys, const std::string &controllerKeys = "")
{
    // The fleet has to be in place before driveBelowController enumerates it. The success check is
    // non-fatal, so a failed read still returns the drive and the caller's attribute comparisons
    // also show up in the report.
    loadFleet(fleetWithDrive(driveKeys, controllerKeys));
    Core::DevicePtr drive = driveBelowController();
    EXPECT_TRUE(read(drive).IsSuccess());
    return drive;
}

// Compares only the attributes that are listed; others on the drive go unnoticed. A case that
// wants to prove an attribute is not published must therefore list it with the value absent.
void expectAttributes(const Core::DevicePtr &drive, const Expected &expected)
{
    for (const auto &[name, value] : expected)
        EXPECT_EQ(attributeOrAbsent(drive, name.c_str()), value) << name;
}

TEST(ReadPhysicalDriveInfo, DecodesTheIdentifyReply)
{
    // The drive keys go inside the drive's JSON object and the controller keys beside it, so one
    // row can vary both the reply and the capabilities that decide how the reply is read.
    struct Case {
        const char *name;
        const char *driveKeys;
        const char *controllerKeys;
        Expected expected;
    };
    // Speeds go to the nearest hundred, halves upwards: 10025 gives 10000, 10050 gives 10100,
    // 15049 gives 15000. The native block size is 512 shifted by the exponent: 512 << 3 is 4096,
    // and 35 modulo 32 is again 3. A count of 8589934592 needs more than 32 bits, so without the
    // large-drive capability it is held at 4294967295. For SATA, flag 128 alone means enabled but
    // not capable, and 192 adds the 64 that makes it capable. Parallel flags 13 are 8+4+1; 65 has
    // 64 without 8 or 4, so neither rate nor mode is published.
    const Case cases[] = {
        {"a SAS drive",
         R"(, "rpm": 10025, "identify": {"reservedBlocks": 20, "stamped": 1, "lastFailureReason": 0})",
         "",
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
          {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS},
          {ATTR_NAME_TOTAL_BLOCKS, "1000"},
          {ATTR_NAME_RIS_BLOCKS, "20"},
          {ATTR_NAME_BLOCK_SIZE, "512"},
          {ATTR_NAME_NATIVE_BLOCK_SIZE, "512"},
          {ATTR_NAME_DRIVE_MODEL, "QUARN   DG0146FARVU     "},
          {ATTR_NAME_SERIAL_NUMBER, "SIMPD3"},
          {ATTR_NAME_WWID, "5000C50010A1B230"},
          {ATTR_NAME_FIRMWARE_REVISION, "HPD6"},
          {ATTR_NAME_STAMPED, ATTR_VALUE_STAMPED_YES},
          {ATTR_NAME_LAST_FAILURE_REASON, ATTR_VALUE_LAST_FAILURE_REASON_NO_FAILURE},
          {ATTR_NAME_ROTATIONAL_SPEED, "10000"},
          {ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER, ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_FALSE},
          {ATTR_NAME_NCQ_CAPABLE, absent},
          {ATTR_NAME_TRANSFER_RATE, absent}}},
        {"rpm rounded up, native blocks of 2 to the exponent",
         R"(, "rpm": 10050,
            "identify": {"logicalBlocksPerPhysicalBlock": 3, "extraDeviceFlags": 64})",
         "",
         {{ATTR_NAME_ROTATIONAL_SPEED, "10100"},
          {ATTR_NAME_NATIVE_BLOCK_SIZE, "4096"},
          {ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER, ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_TRUE}}},
        {"an exponent taken modulo 32",
         R"(, "identify": {"logicalBlocksPerPhysicalBlock": 35})",
         "",
         {{ATTR_NAME_NATIVE_BLOCK_SIZE, "4096"}}},
        {"an SSD has no speed",
         R"(, "rpm": 1)",
         "",
         {{ATTR_NAME_ROTATIONAL_SPEED, absent}, {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS_SSD}}},
        {"a big count without the large-drive capability",
         R"(, "blocks": 8589934592)",
         "",
         {{ATTR_NAME_TOTAL_BLOCKS, "4294967295"}}},
        {"a big count with it",
         R"(, "blocks": 8589934592)",
         R"(, "raid": {"largePhysicalDrives": true})",
         {{ATTR_NAME_TOTAL_BLOCKS, "8589934592"}}},
        {"a SATA drive enabled but not capable of queueing",
         R"(, "interface": "SATA", "rpm": 7200, "identify": {"evenMoreDeviceFlags": 128})",
         "",
         {{ATTR_NAME_NCQ_CAPABLE, ATTR_VALUE_NCQ_CAPABLE_FALSE},
          {ATTR_NAME_NCQ_ENABLED, absent},
          {ATTR_NAME_ROTATIONAL_SPEED, absent}}},
        {"a SATA drive capable and enabled",
         R"(, "interface": "SATA", "identify": {"evenMoreDeviceFlags": 192})",
         "",
         {{ATTR_NAME_NCQ_CAPABLE, ATTR_VALUE_NCQ_CAPABLE_TRUE}, {ATTR_NAME_NCQ_ENABLED, ATTR_VALUE_NCQ_ENABLED_TRUE}}},
        {"temperatures: 255 is no current temperature but a threshold",
         R"(, "identify": {"currentTemperature": 255, "temperatureThreshold": 255, "maximumTemperature": 40})",
         "",
         {{ATTR_NAME_CURRENT_TEMPERATURE, absent},
          {ATTR_NAME_TEMPERATURE_THRESHOLD, "255"},
          {ATTR_NAME_MAXIMUM_TEMPERATURE, "40"}}},
        {"a current temperature",
         R"(, "identify": {"currentTemperature": 31})",
         "",
         {{ATTR_NAME_CURRENT_TEMPERATURE, "31"}, {ATTR_NAME_TEMPERATURE_THRESHOLD, absent}}},
        {"a parallel drive, synchronous and wide",
         R"(, "interface": 0, "rpm": 15049,
            "identify": {"deviceFlags": 13, "scsiBus": 1, "scsiId": 6})",
         R"(, "sas": false)",
         {{ATTR_NAME_TRANSFER_RATE, ATTR_VALUE_TRANSFER_RATE_20_MB_PER_SEC},
          {ATTR_NAME_TRANSFER_MODE, ATTR_VALUE_TRANSFER_MODE_SYNC_WIDE},
          {ATTR_NAME_ROTATIONAL_SPEED, "15000"},
          {ATTR_NAME_SCSI_BUS, "1"},
          {ATTR_NAME_SCSI_ID, "6"},
          {ATTR_NAME_PORT, absent},
          {ATTR_NAME_BOX, absent}}},
        {"ultra without synchronous has no rate",
         R"(, "interface": 0, "identify": {"deviceFlags": 65})",
         R"(, "sas": false)",
         {{ATTR_NAME_TRANSFER_RATE, absent}, {ATTR_NAME_TRANSFER_MODE, absent}}},
        {"ultra 320 wide",
         R"(, "interface": 0, "identify": {"deviceFlags": 205, "yetMoreDeviceFlags": 9})",
         R"(, "sas": false)",
         {{ATTR_NAME_TRANSFER_RATE, ATTR_VALUE_TRANSFER_RATE_320_MB_PER_SEC},
          {ATTR_NAME_TRANSFER_MODE, ATTR_VALUE_TRANSFER_MODE_ULTRA_320_WIDE}}},
    };
    // Attaching happens once, outside the loop; each case then replaces the fleet and builds its
    // own drive, so no attribute carries over from the case before.
    attachDriveRead();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectAttributes(readDrive(c.driveKeys, c.controllerKeys), c.expected);
    }
}

TEST(ReadPhysicalDriveInfo, DecidesTheStatus)
{
    // failIdentify makes opcode 0x15 fail for the read, and asksForErase tells whether opcode 0xE5
    // must have reached the controller. The second shows which branch was taken even where the
    // status text alone would not.
    struct Case {
        const char *name;
        const char *driveKeys;
        bool failIdentify;
        Expected expected;
        bool asksForErase;
    };
    // The rows fix which condition wins. In extraDeviceFlags, 16 leads to the erase case, but a
    // drive with deviceFlags 0 and failure reason 55 is reported as failed and no erase request is
    // sent. 1552 is 1024+512+16: with the extended-information bit 1024 the worn-out SSD is a
    // predictive failure. 528 is 512+16, without that bit, so the drive falls through to the erase
    // case. For moreDeviceFlags, 7 is a predictive failure, while 5 (lacking 2) and 10 (lacking 4
    // and 1) leave the status OK.
    const Case cases[] = {
        {"a failed identify",
         "",
         true,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED}, {ATTR_NAME_TOTAL_BLOCKS, absent}},
         false},
        {"an unusable drive after a SMART error",
         R"(, "identify": {"deviceFlags": 0, "lastFailureReason": 55, "extraDeviceFlags": 16})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA},
          {ATTR_NAME_LAST_FAILURE_REASON, ATTR_VALUE_LAST_FAILURE_REASON_SMART_ERROR_REPORTED}},
         false},
        {"a worn-out SSD with extended information",
         R"(, "identify": {"extraDeviceFlags": 1552})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE}},
         false},
        {"a worn-out SSD without it goes to the erase case",
         R"(, "identify": {"extraDeviceFlags": 528})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS}, {ATTR_NAME_ERASE_STATUS, absent}},
         true},
        {"a SATA drive the storage does not support",
         R"(, "identify": {"qevSupport": 2})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_SUPPORTED},
          {ATTR_NAME_QEV_SUPPORT, ATTR_VALUE_QEV_SUPPORT_SATA_DRIVE_NOT_SUPPORTED}},
         false},
        {"an unknown support code",
         R"(, "identify": {"qevSupport": 9})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_SUPPORTED}, {ATTR_NAME_QEV_SUPPORT, ATTR_VALUE_QEV_SUPPORT_UNKNOWN}},
         false},
        {"predictive failure flags 0x07",
         R"(, "identify": {"moreDeviceFlags": 7})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE}},
         false},
        {"flags 0x05 alone",
         R"(, "identify": {"moreDeviceFlags": 5})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}},
         false},
        {"flags 0x0A",
         R"(, "identify": {"moreDeviceFlags": 10})",
         false,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}},
         false},
        {"no blocks", R"(, "blocks": 0)", false, {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SIZE_NOT_VALID}}, false},
    };
    attachDriveRead();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(fleetWithDrive(c.driveKeys));
        Core::DevicePtr drive = driveBelowController();
        // Cleared after enumeration, so that the check for 0xE5 below sees only requests made by
        // the read itself.
        OstrelSim::clearRequestLog();
        // Set after the drive is in place, so the failure touches the read and not the
        // enumeration. The rows that follow need a working identify, so the failure must not
        // outlast this case.
        if (c.failIdentify)
            failBmic("ctl0", 0x15);
        // The operation answers success even when identify fails; the failure is visible only in
        // the drive's status attribute.
        EXPECT_TRUE(read(drive).IsSuccess());
        expectAttributes(drive, c.expected);
        EXPECT_EQ(sentTo("ctl0", 0xE5), c.asksForErase);
    }
}

// Identify flag 16 sends every case here down the erase path, and the drive's erase word then
// supplies state, pattern and percentage.
TEST(ReadPhysicalDriveInfo, ShowsEraseProgressFromTheDrivesWord)
{
    struct Case {
        const char *name;
        int eraseWord;
        const char *maxDrives;
        Expected expected;
    };
    // The high byte of the word is the percentage, the low bits are the state and the top three
    // bits of the low byte are the pattern code. 0x3222 has 0x32, which is 50, state 2 (erasing)
    // and code 1; 0x00C1 has 0 percent, state 1 (queued) and code 6, and both codes show as
    // pattern 2. 0x6423 carries 100 percent but state 3 (completed), which drops pattern and
    // percentage. With a maximum of 128 drives the word is not used: the status still says
    // erasing, but no erase details appear.
    const Case cases[] = {
        {"erasing, pattern 2, half done",
         0x3222,
         "256",
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS},
          {ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_ERASING},
          {ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_2},
          {ATTR_NAME_ERASE_PERCENT_COMPLETE, "50"}}},
        {"queued with pattern code 6",
         0x00C1,
         "256",
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_QUEUED_FOR_ERASE},
          {ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_2},
          {ATTR_NAME_ERASE_PERCENT_COMPLETE, "0"}}},
        {"completed: no pattern or percentage",
         0x6423,
         "256",
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_COMPLETED},
          {ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_COMPLETED},
          {ATTR_NAME_ERASE_PATTERN, absent},
          {ATTR_NAME_ERASE_PERCENT_COMPLETE, absent}}},
        {"state 0 reads as erasing",
         0x1000,
         "256",
         {{ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_ERASING}, {ATTR_NAME_ERASE_PATTERN, absent}}},
        {"a controller without per-drive words",
         0x3222,
         "128",
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS}, {ATTR_NAME_ERASE_STATUS, absent}}},
    };
    attachDriveRead();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The erase word is written in decimal because JSON has no hexadecimal numbers; the table
        // keeps it in hexadecimal so that its fields can be read off.
        loadFleet(
            fleetWithDrive(R"(, "identify": {"extraDeviceFlags": 16}, "eraseWord": )" + std::to_string(c.eraseWord),
                           std::string(R"(, "maxPhysicalDrives": )") + c.maxDrives));
        Core::DevicePtr drive = driveBelowController();
        EXPECT_TRUE(read(drive).IsSuccess());
        expectAttributes(drive, c.expected);
    }
}

// Reads the same drive twice, first with working commands and then with all three opcodes failing,
// to show which attributes a failed read takes away and which it leaves.
TEST(ReadPhysicalDriveInfo, RemovesConditionalAttributesAndAnswersSuccessWhenEveryCommandFails)
{
    attachDriveRead();
    // 8802 is 0x2262: 34 percent and state 2, so the first read publishes erase details for the
    // second one to remove.
    loadFleet(fleetWithDrive(R"(, "identify": {"extraDeviceFlags": 16, "currentTemperature": 30}, "eraseWord": 8802)",
                             R"(, "maxPhysicalDrives": 256)"));
    Core::DevicePtr drive = driveBelowController();
    read(drive);
    // Without this the absence checks below could pass merely because the details had never been
    // published.
    ASSERT_EQ(attribute(drive, ATTR_NAME_ERASE_STATUS), ATTR_VALUE_ERASE_STATUS_ERASING);
    // Identify (0x15), the monitoring counters (0xA0) and the erase request (0xE5) fail only from
    // here on, after the good read has filled in the attributes.
    for (uint8_t opcode : {0x15, 0xA0, 0xE5})
        failBmic("ctl0", opcode);
    EXPECT_TRUE(read(drive).IsSuccess());
    // Attributes that depend on the drive's present condition are gone, while the serial number
    // from the first read stays, so the drive can still be recognised after it stops answering.
    expectAttributes(drive, {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED},
                             {ATTR_NAME_ERASE_STATUS, absent},
                             {ATTR_NAME_ERASE_PERCENT_COMPLETE, absent},
                             {ATTR_NAME_CURRENT_TEMPERATURE, absent},
                             {ATTR_NAME_SERIAL_NUMBER, "SIMPD3"}});
}

// Calls the publishing function directly, because here the length of the reply is what varies. The
// temperatures sit at bytes 1792, 1793 and 1794, and each may be published only if the reply
// includes its byte: a length of 1793 covers the current temperature and nothing beyond it.
TEST(ReadPhysicalDriveInfo, PublishesTemperaturesOnlyAsFarAsTheReplyReaches)
{
    struct Case {
        const char *name;
        uint32_t length;
        Expected expected;
    };
    const Case cases[] = {
        {"ends before the current temperature",
         1792,
         {{ATTR_NAME_CURRENT_TEMPERATURE, absent}, {ATTR_NAME_TEMPERATURE_THRESHOLD, absent}}},
        {"ends after it", 1793, {{ATTR_NAME_CURRENT_TEMPERATURE, "30"}, {ATTR_NAME_TEMPERATURE_THRESHOLD, absent}}},
        {"ends after the threshold",
         1794,
         {{ATTR_NAME_TEMPERATURE_THRESHOLD, "60"}, {ATTR_NAME_MAXIMUM_TEMPERATURE, absent}}},
        {"whole", 2048, {{ATTR_NAME_MAXIMUM_TEMPERATURE, "45"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing parentheses zero the buffer, so the temperatures written below are its only
        // non-zero bytes. The length is passed along with the pointer, since the structure's own
        // size says nothing about how much was received.
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> payload(new unsigned char[c.length](), c.length);
        auto *bytes = reinterpret_cast<unsigned char *>(payload.get());
        const unsigned char temperatures[] = {30, 60, 45};
        // The second condition keeps the writes inside the shortened buffer: for length 1792
        // nothing is written, for 1793 only the 30.
        for (uint32_t i = 0; i < 3 && 1792 + i < c.length; ++i)
            bytes[1792 + i] = temperatures[i];
        // This drive has no controller above it and nothing is attached or loaded; publishing from
        // a ready reply is tested without any of that.
        Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord{}, 0, 0));
        Operations::ReadPhysicalDriveInfo::PublishIdentity(*drive, Operations::PhysicalDriveReply(payload), 1);
        expectAttributes(drive, c.expected);
    }
}

TEST(ReadPhysicalDriveInfo, PublishesLocationAndPaths)
{
    struct Case {
        const char *name;
        const char *driveKeys;
        const char *controllerKeys;
        Expected expected;
    };
    const Case cases[] = {
        {"unknown port and box",
         R"(, "port": "??", "box": 255, "bay": 0)",
         "",
         {{ATTR_NAME_PORT, ATTR_VALUE_PORT_UNKNOWN},
          {ATTR_NAME_BOX, ATTR_VALUE_BOX_UNKNOWN},
          {ATTR_NAME_BAY, "0"},
          {ATTR_NAME_SCSI_BUS, absent}}},
        {"a blank port", R"(, "port": "  ")", "", {{ATTR_NAME_PORT, absent}, {ATTR_NAME_BOX, "1"}}},
        {"two paths, the second failed",
         R"(, "paths": [{"port": "1I", "box": 1}, {"port": "2I", "box": 3, "failed": true}])",
         R"(, "multiPath": true)",
         {{ATTR_NAME_MULTI_DOMAIN_PATHS, " "},
          {ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE}}},
        {"one path: no list, a summary",
         R"(, "paths": [{"port": "1I", "box": 1}])",
         R"(, "multiPath": true)",
         {{ATTR_NAME_MULTI_DOMAIN_PATHS, absent}, {ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_OK}}},
        {"two paths without multi-path support",
         R"(, "paths": [{"port": "1I", "box": 1}, {"port": "2I", "box": 1}])",
         "",
         {{ATTR_NAME_MULTI_DOMAIN_PATHS, absent}, {ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_OK}}},
    };
    attachDriveRead();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectAttributes(readDrive(c.driveKeys, c.controllerKeys), c.expected);
    }
}

// The path records of a drive reached through two paths, the second failed and active.
TEST(ReadPhysicalDriveInfo, DescribesEachPath)
{
    attachDriveRead();
    loadFleet(fleetWithDrive(R"(, "paths": [{"port": "1I", "box": 1}, {"port": "2I", "box": 3, "failed": true}],
        "activePath": 1)",
                             R"(, "multiPath": true)"));
    Core::DevicePtr drive = driveBelowController();
    read(drive);
    // The list is kept in a local by value, so the iterator taken from it below stays valid while
    // the records are walked.
    const Common::list<Core::AttributeValue> records = drive->GetAttributeValue(ATTR_NAME_MULTI_DOMAIN_PATHS).asList();
    // Fatal on purpose: the loop below advances the iterator once for each expected record without
    // testing for the end.
    ASSERT_EQ(records.size(), 2u);
    // activePath counts from 0, so 1 marks the second path, which shows that a path can be failed
    // and active at once. Neither path entry names a bay; the 4 in both records comes from the
    // drive's own key.
    const std::vector<Expected> expected = {
        {{ATTR_NAME_PORT, "1I"},
         {ATTR_NAME_BOX, "1"},
         {ATTR_NAME_BAY, "4"},
         {ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_OK},
         {ATTR_NAME_IS_PATH_ACTIVE, ATTR_VALUE_IS_PATH_ACTIVE_FALSE}},
        {{ATTR_NAME_PORT, "2I"},
         {ATTR_NAME_BOX, "3"},
         {ATTR_NAME_BAY, "4"},
         {ATTR_NAME_MULTI_DOMAIN_STATUS, ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE},
         {ATTR_NAME_IS_PATH_ACTIVE, ATTR_VALUE_IS_PATH_ACTIVE_TRUE}},
    };
    auto record = records.begin();
    for (const Expected &fields : expected) {
        const Common::map<Common::string, Core::AttributeValue> map = (record++)->asMap();
        for (const auto &[name, value] : fields)
            EXPECT_EQ(std::string(map.find(name.c_str())->second.toString().c_str()), value) << name;
    }
}

TEST(ReadPhysicalDriveInfo, PublishesAuthenticationAndWearWhenTheControllerReportsThem)
{
    // Unlike the key strings of the other tables, identify holds bare members without a leading
    // comma, because the loop wraps them in the "identify" object itself.
    struct Case {
        const char *name;
        const char *identify;
        const char *controllerKeys;
        Expected expected;
    };
    // Drive authentication 128 is read together with the carrier: not applicable with carrier 0,
    // OK with carrier 1. Endurance is in hundredths of a percent, so 1000 is 10 percent. Using
    // that in 2400 hours (100 days) leaves 90 percent, or 900 days. 97 percent in 9700 hours
    // leaves 3 percent, or 300 hours: 12.5 days, cut to 12 and below the 56-day limit. Above 100
    // percent the remaining days stop at 0. 32768 is only the top bit, meaning log full; the usage
    // is then 0, from which no wear-out date can be estimated.
    const Case cases[] = {
        {"no authenticating carrier",
         R"("carrierAuthentication": 0, "driveAuthentication": 128)",
         R"(, "driveAuthentication": true)",
         {{ATTR_NAME_CARRIER_AUTHENTICATION_STATUS, ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK},
          {ATTR_NAME_DRIVE_AUTHENTICATION_STATUS, ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK},
          {ATTR_NAME_CARRIER_APPLICATION_VERSION, absent}}},
        {"an authenticated carrier",
         R"("carrierAuthentication": 1, "driveAuthentication": 128,
            "carrierApplicationVersion": 3, "carrierBootloaderVersion": 7)",
         R"(, "driveAuthentication": true)",
         {{ATTR_NAME_CARRIER_AUTHENTICATION_STATUS, ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK},
          {ATTR_NAME_DRIVE_AUTHENTICATION_STATUS, ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_OK},
          {ATTR_NAME_CARRIER_APPLICATION_VERSION, "3"},
          {ATTR_NAME_CARRIER_BOOTLOADER_VERSION, "7"}}},
        {"a silent carrier",
         R"("carrierAuthentication": 2, "driveAuthentication": 2)",
         R"(, "driveAuthentication": true)",
         {{ATTR_NAME_CARRIER_AUTHENTICATION_STATUS, ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NO_COMMUNICATION},
          {ATTR_NAME_DRIVE_AUTHENTICATION_STATUS, ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL}}},
        {"without the capability",
         R"("carrierAuthentication": 1)",
         "",
         {{ATTR_NAME_CARRIER_AUTHENTICATION_STATUS, absent}}},
        {"10 percent used in 2400 hours",
         R"("extraDeviceFlags": 1024, "percentEnduranceUsed": 1000, "powerOnHours": 2400)",
         R"(, "gasGauge": true)",
         {{ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_TRUE},
          {ATTR_NAME_EXINFO_POWER_ON_HOURS, "2400"},
          {ATTR_NAME_EXINFO_SSD_UTILIZATION, "10.000000"},
          {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "900"},
          {ATTR_NAME_EXINFO_HAS_56DAY_WARNING, ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE},
          {ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE},
          {ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT, ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE},
          {ATTR_NAME_EXINFO_LOG_FULL, ATTR_VALUE_EXINFO_LOG_FULL_FALSE}}},
        {"97 percent used in 9700 hours",
         R"("extraDeviceFlags": 1024, "percentEnduranceUsed": 9700, "powerOnHours": 9700)",
         R"(, "gasGauge": true)",
         {{ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "12"},
          {ATTR_NAME_EXINFO_HAS_56DAY_WARNING, ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE},
          {ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT}}},
        {"over 100 percent",
         R"("extraDeviceFlags": 1024, "percentEnduranceUsed": 12000, "powerOnHours": 500)",
         R"(, "gasGauge": true)",
         {{ATTR_NAME_EXINFO_SSD_UTILIZATION, "120.000000"},
          {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "0"},
          {ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT}}},
        {"log full, nothing used",
         R"("extraDeviceFlags": 1024, "percentEnduranceUsed": 32768, "powerOnHours": 10)",
         R"(, "gasGauge": true)",
         {{ATTR_NAME_EXINFO_SSD_UTILIZATION, "0.000000"},
          {ATTR_NAME_EXINFO_LOG_FULL, ATTR_VALUE_EXINFO_LOG_FULL_TRUE},
          {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, absent}}},
        {"no extended information",
         R"("powerOnHours": 10)",
         R"(, "gasGauge": true)",
         {{ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_FALSE}, {ATTR_NAME_EXINFO_POWER_ON_HOURS, absent}}},
        {"without the gas gauge",
         R"("extraDeviceFlags": 1024, "powerOnHours": 10)",
         "",
         {{ATTR_NAME_EXINFO_SUPPORTED, absent}}},
    };
    attachDriveRead();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(
            fleetWithDrive(std::string(R"(, "solidState": true, "identify": {)") + c.identify + "}", c.controllerKeys));
        Core::DevicePtr drive = driveBelowController();
        read(drive);
        expectAttributes(drive, c.expected);
    }
}

TEST(ReadPhysicalDriveInfo, PublishesTheMonitoringCountersThatAreAvailable)
{
    attachDriveRead();
    // 119 gives 1 service hour, as whole hours of 60 are counted and the rest is dropped. The
    // largest 64-bit value marks a counter as unavailable, so the seek errors are not published,
    // while 4294967295, the largest 32-bit value, is an ordinary count. Zero is published too; a
    // counter that the fleet doesn't give is not.
    Core::DevicePtr drive = readDrive(R"(, "mnp": {"referenceTime": 119, "sectorsRead": 4294967295,
        "spinRetries": 0, "seekErrors": 18446744073709551615, "badTargetCount": 2})");
    expectAttributes(drive, {{ATTR_NAME_MNP_SERVICE_HOURS, "1"},
                             {ATTR_NAME_MNP_SECTORS_READ, "4294967295"},
                             {ATTR_NAME_MNP_SPIN_UP_ERRORS, "0"},
                             {ATTR_NAME_MNP_SEEK_ERRORS, absent},
                             {ATTR_NAME_MNP_BAD_TARGET_ERRORS, "2"},
                             {ATTR_NAME_MNP_HOT_PLUG_COUNT, absent}});
}

// Without SAS features the drive's number on the wire is shifted by 128, so drive 3 is asked for
// as 131; with them it stays 3.
TEST(ReadPhysicalDriveInfo, NumbersDrivesFrom128WithoutSasFeatures)
{
    struct Case {
        const char *name;
        const char *controllerKeys;
        uint16_t asked;
    };
    const Case cases[] = {
        {"SAS", "", 3},
        {"parallel", R"(, "sas": false)", 131},
    };
    attachDriveRead();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(fleetWithDrive(R"(, "mnp": {"hotPlugCount": 4})", c.controllerKeys));
        Core::DevicePtr drive = driveBelowController();
        OstrelSim::clearRequestLog();
        read(drive);
        // Shows that the counters really arrived. The loop below checks only the requests it
        // finds, so on its own it would also pass with an empty log.
        EXPECT_EQ(attribute(drive, ATTR_NAME_MNP_HOT_PLUG_COUNT), "4");
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
            // The drive number is split in the logged request: its low byte is the top byte of the
            // parameter and its high byte is the upper half of bmicIndex. For 131 that is 0x83 and
            // 0.
            if (entry.opcode == 0xA0 && entry.device == "ctl0")
                EXPECT_EQ((entry.parameter >> 24) | (entry.bmicIndex & 0xFF00), c.asked);
        }
    }
}

} // namespace
