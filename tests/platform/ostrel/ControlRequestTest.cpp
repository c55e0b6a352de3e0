/*
 * Checks what the simulated controller does with requests sent through OstrelControlObject, and
 * what the simulator's request log keeps of them. Apart from the malformed-record test, which
 * fills raw records, tests build a BmicCall or ScsiCall, send it to a handle, and read the outcome
 * in the call's record and buffers. Two levels of failure are kept apart: a request refused by the
 * interface returns an error status and leaves the record alone, while a device that rejects a
 * command returns OSTREL_STATUS_SUCCESS with scsiStatus 2. Handles are fetched after the fleet is
 * loaded, since loading sets up the controllers they belong to.
 */
#include "OstrelTestSupport.h"

#include <algorithm>

namespace {

using namespace OstrelTest;
using OstrelSim::Function;

// Record fields are read through unary plus: gtest binds its arguments to references, and a
// reference to a field of a packed record may be misaligned.

constexpr uint8_t kSenseControllerParameters = 0x64;
constexpr uint8_t kUnknownOpcode = 0xE9;
// kTargetFleet gives the sep target this same address as hex text, so the two must change
// together: the last bytes 0x01, 0x41 are its final digits 0141.
constexpr std::array<uint8_t, 8> kSepAddress = {0, 0, 0, 0, 0, 0, 0x01, 0x41};

// Tests pick these controllers by position, so their order matters: 0 is ctl, with the
// 16-character access id and the target, and 1 is plain, which is denied controller directions.
const char *const kTargetFleet = R"({"controllers": [{
  "name": "ctl", "accessId": "ABCDEFGHIJKLMNOP",
  "targets": [{"name": "sep", "kind": "sep", "address": "0000000000000141"}]
}, {
  "name": "plain", "controllerDirections": false
}]})";

// Walks the log backwards to the newest ControlObject entry, stepping over entries of other
// functions. With no such entry it returns a default LogEntry, so a missing request shows up as
// failed comparisons in the caller.
OstrelSim::LogEntry lastControl()
{
    std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    auto it = std::find_if(log.rbegin(), log.rend(),
                           [](const OstrelSim::LogEntry &entry) { return entry.function == Function::ControlObject; });
    return it == log.rend() ? OstrelSim::LogEntry{} : *it;
}

TEST(ControlRequests, SenseControllerParametersCarriesTheAccessId)
{
    struct Case {
        const char *name;
        std::size_t controller;
        std::string accessId;
    };
    const Case cases[] = {{"first controller", 0, "SIMACCID0"}, {"second controller", 1, "SIMACCID1"}};
    loadTwoControllerFleet();
    std::vector<void *> controllers = arrayControllers();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BmicCall call(kSenseControllerParameters);
        ASSERT_EQ(call.send(controllers[c.controller]), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+call.record.scsiStatus, 0);
        EXPECT_EQ(+call.record.commandStatus, 0);
        EXPECT_EQ(+call.record.senseLength, 0u);
        // The reply is compared whole, which also holds the device to zeros around the id:
        // SIMACCID0 fills bytes 140 to 148, and the other 503 bytes must be zero.
        std::vector<uint8_t> expected(512);
        std::copy(c.accessId.begin(), c.accessId.end(), expected.begin() + 140);
        EXPECT_EQ(call.data, expected);
    }
}

TEST(ControlRequests, ReplyIsCutToTheCallersBuffer)
{
    loadFleet(kTargetFleet);
    void *controller = arrayControllers().at(0);
    // The buffer ends inside the id field, so 150 - 140 = 10 of the 16 characters arrive. The cut
    // reply still counts as a success.
    BmicCall call(kSenseControllerParameters, 150);
    ASSERT_EQ(call.send(controller), OSTREL_STATUS_SUCCESS);
    // A 16-character access id fills its field with no terminating zero.
    EXPECT_EQ(std::string(call.data.begin() + 140, call.data.end()), "ABCDEFGHIJ");
}

// The send itself succeeds in each case, because the request reached the device; the rejection is
// told in the record. An unknown opcode gives 0x20 at sense byte 12, and a known opcode with the
// wrong direction gives 0x24.
TEST(ControlRequests, DeviceAnswersCheckConditionForWhatItDoesNotKnow)
{
    struct Case {
        const char *name;
        uint8_t opcode;
        uint32_t direction;
        uint32_t senseBuffer;
        uint8_t asc;
        // The smaller of the 18 bytes of sense data and the caller's buffer: 32 gives 18, 8 gives
        // 8, and 0 gives 0.
        uint32_t senseLength;
    };
    const Case cases[] = {
        {"unknown opcode", kUnknownOpcode, OSTREL_DIRECTION_IN, 32, 0x20, 18},
        {"unknown opcode, short sense buffer", kUnknownOpcode, OSTREL_DIRECTION_IN, 8, 0x20, 8},
        {"unknown opcode, no sense buffer", kUnknownOpcode, OSTREL_DIRECTION_IN, 0, 0x20, 0},
        {"sense command without data in", kSenseControllerParameters, OSTREL_DIRECTION_NONE, 32, 0x24, 18},
        {"sense command with data out", kSenseControllerParameters, OSTREL_DIRECTION_OUT, 32, 0x24, 18},
    };
    void *controller = arrayControllers().at(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BmicCall call(c.opcode, 512, c.senseBuffer);
        ASSERT_EQ(call.send(controller, c.direction), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+call.record.scsiStatus, 2);
        EXPECT_EQ(+call.record.commandStatus, 1);
        EXPECT_EQ(+call.record.senseLength, c.senseLength);
        // Padding to 32 bytes keeps the indexes below valid when the call's own sense buffer is
        // shorter or empty.
        std::vector<uint8_t> sense(32);
        std::copy(call.sense.begin(), call.sense.end(), sense.begin());
        if (c.senseLength >= 14) {
            EXPECT_EQ(sense[0], 0x70); // fixed format
            EXPECT_EQ(sense[2], 0x05); // ILLEGAL REQUEST
            // Byte 7 counts the bytes that follow it: 18 in total less the first 8 leaves 10.
            EXPECT_EQ(sense[7], 10);
            EXPECT_EQ(sense[12], c.asc);
        }
        EXPECT_EQ(call.data, std::vector<uint8_t>(512));
    }
}

// Each row breaks one rule and keeps the rest valid, so the status can be put down to that rule. A
// refused request must leave the record's bytes alone and still be logged, with the status the
// caller got.
TEST(ControlRequests, RecordsOfTheWrongShapeAreRefusedUntouched)
{
    loadFleet(kTargetFleet);
    void *controller = arrayControllers().at(0);
    uint8_t data[16] = {};
    uint8_t cdb[6] = {0x12, 0, 0, 0, 16, 0};
    struct Case {
        const char *name;
        uint32_t code;
        uint32_t length;
        uint32_t direction;
        void *cdb;
        uint8_t cdbLength;
        void *data;
        uint32_t status;
    };
    const uint32_t bmic = sizeof(OSTREL_BMIC_REQUEST);
    const uint32_t scsi = sizeof(OSTREL_SCSI_REQUEST);
    const uint32_t passThrough = sizeof(OSTREL_PASSTHRU_REQUEST);
    // An unknown control code is NOT_SUPPORTED; a bad length, direction or pointer under a known
    // code is INVALID_PARAMETER.
    const Case cases[] = {
        {"BMIC record of the 32-bit length", OSTREL_CONTROL_BMIC, 34, 1, cdb, 6, data, OSTREL_STATUS_INVALID_PARAMETER},
        {"BMIC record one byte short", OSTREL_CONTROL_BMIC, bmic - 1, 1, cdb, 6, data, OSTREL_STATUS_INVALID_PARAMETER},
        {"SCSI record of the 32-bit length", OSTREL_CONTROL_SCSI, 32, 1, cdb, 6, data, OSTREL_STATUS_INVALID_PARAMETER},
        {"SCSI record one byte long", OSTREL_CONTROL_SCSI, scsi + 1, 1, cdb, 6, data, OSTREL_STATUS_INVALID_PARAMETER},
        {"pass-through of the 32-bit length", OSTREL_CONTROL_PASSTHRU, 40, 1, cdb, 6, data,
         OSTREL_STATUS_INVALID_PARAMETER},
        {"unknown control code", 0x8003, scsi, 1, cdb, 6, data, OSTREL_STATUS_NOT_SUPPORTED},
        {"unknown direction", OSTREL_CONTROL_SCSI, scsi, 4, cdb, 6, data, OSTREL_STATUS_INVALID_PARAMETER},
        {"controller direction on BMIC", OSTREL_CONTROL_BMIC, bmic, 0x52, cdb, 6, data,
         OSTREL_STATUS_INVALID_PARAMETER},
        {"controller direction through a controller", OSTREL_CONTROL_PASSTHRU, passThrough, 0x51, cdb, 6, data,
         OSTREL_STATUS_INVALID_PARAMETER},
        {"no CDB", OSTREL_CONTROL_SCSI, scsi, 1, nullptr, 6, data, OSTREL_STATUS_INVALID_PARAMETER},
        {"CDB longer than 16", OSTREL_CONTROL_SCSI, scsi, 1, cdb, 17, data, OSTREL_STATUS_INVALID_PARAMETER},
        {"data length without data", OSTREL_CONTROL_SCSI, scsi, 1, cdb, 6, nullptr, OSTREL_STATUS_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Big enough for any record; only the outcome bytes could change, and none may.
        std::array<uint8_t, 64> record{};
        // A BMIC record is filled without a CDB, so the cdb columns of its rows go unused. The
        // unknown code 0x8003 takes the other branch and is sent in the SCSI layout.
        if (c.code == OSTREL_CONTROL_BMIC) {
            OSTREL_BMIC_REQUEST bmicRecord{};
            bmicRecord.opcode = kSenseControllerParameters;
            bmicRecord.data = c.data;
            bmicRecord.dataLength = sizeof data;
            std::memcpy(record.data(), &bmicRecord, sizeof bmicRecord);
        } else {
            OSTREL_SCSI_REQUEST scsiRecord{};
            scsiRecord.cdb = c.cdb;
            scsiRecord.cdbLength = c.cdbLength;
            scsiRecord.data = c.data;
            scsiRecord.dataLength = sizeof data;
            // A pass-through record is an 8-byte device address followed by the SCSI fields, so
            // the SCSI part moves to offset 8; for the other codes it starts at 0.
            std::size_t offset = c.code == OSTREL_CONTROL_PASSTHRU ? 8 : 0;
            if (offset != 0)
                std::memcpy(record.data(), kSepAddress.data(), 8);
            std::memcpy(record.data() + offset, &scsiRecord, sizeof scsiRecord);
        }
        std::array<uint8_t, 64> before = record;
        uint32_t length = c.length;
        EXPECT_EQ(OstrelControlObject(controller, c.code, c.direction, record.data(), &length, 0, 0), c.status);
        EXPECT_EQ(record, before);
        EXPECT_EQ(lastControl().result, c.status);
    }
}

TEST(ControlRequests, ControllerDirectionsNeedTheControllersFeature)
{
    loadFleet(kTargetFleet);
    std::vector<void *> controllers = arrayControllers();
    ScsiCall rescan({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The controller with the feature takes the request: a bus rescan.
    EXPECT_EQ(rescan.send(controllers[0], OSTREL_DIRECTION_CONTROLLER_NONE), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+rescan.record.scsiStatus, 0);
    ScsiCall refused({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // A missing feature is NOT_SUPPORTED, unlike the INVALID_PARAMETER for a controller direction
    // on the wrong kind of record. The sentinel found in scsiStatus afterwards shows that no
    // outcome was written.
    EXPECT_EQ(refused.send(controllers[1], OSTREL_DIRECTION_CONTROLLER_NONE), OSTREL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(+refused.record.scsiStatus, kSentinelStatus);
}

TEST(ControlRequests, PassThroughReachesTheDeviceAtItsAddress)
{
    loadFleet(kTargetFleet);
    void *controller = arrayControllers().at(0);
    // The script matches on device name and opcode together, so receiving its reply proves that
    // the address was resolved to sep. The reply is 5 bytes for a 96-byte buffer, and the sixth
    // byte checked below must stay 0.
    OstrelSim::scriptReply({.match = {.device = "sep", .code = 0x12}, .data = {0x0D, 0, 5, 2, 31}});
    ScsiCall inquiry({0x12, 0, 0, 0, 96, 0}, 96);
    ASSERT_EQ(inquiry.sendTo(controller, kSepAddress), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+inquiry.record.scsiStatus, 0);
    EXPECT_EQ(std::vector<uint8_t>(inquiry.data.begin(), inquiry.data.begin() + 6),
              (std::vector<uint8_t>{0x0D, 0, 5, 2, 31, 0}));
    OstrelSim::LogEntry entry = lastControl();
    EXPECT_EQ(entry.device, "sep");
    EXPECT_EQ(entry.handle, controller);
    EXPECT_EQ(entry.address, kSepAddress);

    std::array<uint8_t, 8> nobody = kSepAddress;
    // Byte 6 goes from 0x01 to 0x42, an address no target in the fleet has. The call itself fails
    // here, so there is no device answer to put in the record.
    nobody[6] = 0x42;
    ScsiCall lost({0x12, 0, 0, 0, 96, 0}, 96);
    EXPECT_EQ(lost.sendTo(controller, nobody), OSTREL_STATUS_NO_DEVICE);
    EXPECT_EQ(+lost.record.scsiStatus, kSentinelStatus);
}

TEST(ControlRequests, ScriptedRepliesAnswerAsOftenAsScripted)
{
    void *drive = enumerate(arrayControllers().at(0), OSTREL_CLASS_LOGICAL_DRIVE).at(0);
    // Two sends use the script up. The third finds none left, and the drive's own answer is status
    // 2.
    OstrelSim::scriptReply({.match = {.code = 0x25}, .data = {0, 0, 0x10, 0, 0, 0, 2, 0}, .times = 2});
    std::vector<uint8_t> statuses;
    for (int i = 0; i < 3; ++i) {
        ScsiCall capacity({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
        EXPECT_EQ(capacity.send(drive), OSTREL_STATUS_SUCCESS);
        statuses.push_back(capacity.record.scsiStatus);
    }
    EXPECT_EQ(statuses, (std::vector<uint8_t>{0, 0, 2}));
    // A data-out request that a script answers is taken without reply data.
    OstrelSim::scriptReply({.match = {.code = 0x2A}});
    ScsiCall write({0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512);
    // The fill makes a write into the caller's buffer visible: data going out must come back
    // unchanged.
    std::fill(write.data.begin(), write.data.end(), 0x5A);
    EXPECT_EQ(write.send(drive, OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+write.record.scsiStatus, 0);
    EXPECT_EQ(write.data, std::vector<uint8_t>(512, 0x5A));
}

TEST(ControlRequests, LogDecodesEachRecordKind)
{
    loadFleet(kTargetFleet);
    void *controller = arrayControllers().at(0);
    OstrelSim::clearRequestLog();

    BmicCall bmic(kSenseControllerParameters, 512, 24);
    // The bytes of parameter, index and tag all differ, running from 0x01 to 0x0A, so a field
    // decoded at a wrong offset or in the wrong byte order cannot match by chance.
    bmic.record.parameter = 0x01020304;
    bmic.record.index = 0x0506;
    bmic.record.tag = 0x0708090A;
    bmic.record.requestWord = 15;
    bmic.send(controller);
    OstrelSim::LogEntry entry = lastControl();
    EXPECT_EQ(entry.code, OSTREL_CONTROL_BMIC);
    EXPECT_EQ(entry.direction, OSTREL_DIRECTION_IN);
    EXPECT_EQ(entry.length, sizeof(OSTREL_BMIC_REQUEST));
    EXPECT_EQ(entry.device, "ctl");
    EXPECT_EQ(entry.opcode, kSenseControllerParameters);
    EXPECT_EQ(entry.parameter, 0x01020304u);
    EXPECT_EQ(entry.bmicIndex, 0x0506);
    EXPECT_EQ(entry.tag, 0x0708090Au);
    EXPECT_EQ(entry.requestWord, 15u);
    EXPECT_EQ(entry.dataLength, 512u);
    EXPECT_EQ(entry.senseLength, 24u);
    EXPECT_TRUE(entry.cdb.empty());
    EXPECT_FALSE(entry.address);
    EXPECT_EQ(entry.thread, std::this_thread::get_id());

    // CDB bytes 3 and 4 carry the buffer length, 0x04 and 0x0C: 4 * 256 + 12 = 1036. The logged
    // opcode is the first CDB byte.
    ScsiCall scsi({0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00}, 1036, 18);
    scsi.record.requestWord = 7;
    scsi.send(controller);
    entry = lastControl();
    EXPECT_EQ(entry.code, OSTREL_CONTROL_SCSI);
    EXPECT_EQ(entry.length, sizeof(OSTREL_SCSI_REQUEST));
    EXPECT_EQ(entry.opcode, 0x1C);
    EXPECT_EQ(entry.cdb, (std::vector<uint8_t>{0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00}));
    EXPECT_EQ(entry.requestWord, 7u);
    EXPECT_EQ(entry.dataLength, 1036u);
    EXPECT_EQ(entry.senseLength, 18u);

    // The access key that ACCESS CONTROL IN carries in its CDB is never kept.
    ScsiCall acl({0x86, 0x00, 'S', 'E', 'C', 'R', 'E', 'T', 'K', 'Y', 0, 8}, 8);
    acl.send(controller);
    EXPECT_EQ(lastControl().cdb, (std::vector<uint8_t>{0x86, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}));
}

TEST(ControlRequests, ALogSwitchedOffKeepsNothingUntilSwitchedOnOrReset)
{
    loadFleet(kTargetFleet);
    void *controller = arrayControllers().at(0);
    // The counts below must start from zero, whatever loading the fleet and listing the
    // controllers have logged.
    OstrelSim::clearRequestLog();
    BmicCall bmic(kSenseControllerParameters, 512, 24);

    OstrelSim::setRequestLogging(false);
    bmic.send(controller);
    EXPECT_TRUE(OstrelSim::requestLog().empty());
    OstrelSim::setRequestLogging(true);
    bmic.send(controller);
    // One and not two: the request sent while logging was off is lost, not held back until logging
    // returns.
    EXPECT_EQ(OstrelSim::requestLog().size(), 1u);

    OstrelSim::setRequestLogging(false);
    OstrelSim::reset();
    OstrelInitStatus();
    EXPECT_EQ(OstrelSim::requestLog().size(), 1u) << "a reset switches the log on";
}

} // namespace

