/*
 * Changes a simulated controller's logical drives by sending BMIC configuration requests straight
 * through its handle. A change either fills a fresh record or senses the current one and edits it,
 * then sends the whole record back under the same number. The hook at the end delays such a change
 * until a chosen request arrives, so it lands in the middle of another operation.
 */
#include "tests/operations/configuration/OtherHost.h"

#include "tests/operations/configuration/LogicalDriveFleet.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "platform/ostrel/include/ostrel.h"

#include <gtest/gtest.h>

namespace OtherHost {
namespace {

// The record is both input and output: direction decides whether it is sent or filled. Success
// needs the call's status, the command status and the SCSI status all to be good.
void request(void *controller, uint8_t opcode, uint32_t direction, uint16_t number, _LOGICAL_DRIVE_CONFIG &record)
{
    uint8_t sense[32] = {};
    OSTREL_BMIC_REQUEST bmic{};
    bmic.opcode = opcode;
    bmic.index = number;
    bmic.data = &record;
    bmic.dataLength = sizeof record;
    bmic.sense = sense;
    bmic.senseLength = sizeof sense;
    uint32_t length = sizeof bmic;
    ASSERT_EQ(OstrelControlObject(controller, OSTREL_CONTROL_BMIC, direction, &bmic, &length, 0, 0),
              OSTREL_STATUS_SUCCESS);
    ASSERT_EQ(+bmic.commandStatus, 0);
    ASSERT_EQ(+bmic.scsiStatus, 0) << "the other host's configuration of logical drive " << number;
}

void setConfiguration(void *controller, uint16_t number, _LOGICAL_DRIVE_CONFIG &record)
{
    request(controller, LogicalDriveFleet::kSetConfiguration, OSTREL_DIRECTION_OUT, number, record);
}

// Marks the drive in both maps, which must agree. Drive 9 sets bit 9 of the legacy word and bit 1
// of big[1]. The shift needs a drive number below 32.
void setBit(uint32_t &legacy, uint8_t (&big)[16], unsigned drive)
{
    legacy = legacy | (1u << drive);
    big[drive / 8] = static_cast<uint8_t>(big[drive / 8] | (1u << (drive % 8)));
}

} // namespace

void makes(void *controller, uint16_t number, const std::vector<unsigned> &drives, uint32_t signature, uint32_t offset)
{
    _LOGICAL_DRIVE_CONFIG record{};
    uint32_t map = 0;
    for (const unsigned drive : drives)
        setBit(map, record.pbBigDriveAssignmentMap, drive);
    record.dwDriveAssignmentMap = map;
    record.dwDataOffset = offset;
    record.wAssignedDrives = static_cast<uint16_t>(drives.size());
    // Drives {4, 5} give map 0x30, a count of 2 and mode 2; three drives give mode 0.
    record.wFaultToleranceMode = drives.size() == 2 ? 2 : 0;
    record.bDataDistributionMode = 2;
    record.wBlockSize = 512;
    record.wDistribution = 16;
    record.dwSignature = signature;
    record.logicalDriveParamTable.bMaxHeads = 255;
    record.logicalDriveParamTable.bSectorsPerTrack = 32;
    record.logicalDriveParamTable.wMaxCylinders = 1;
    setConfiguration(controller, number, record);
}

void deletes(void *controller, uint16_t number)
{
    // A zeroed record assigns no drives, which is how a deletion is sent.
    _LOGICAL_DRIVE_CONFIG record{};
    setConfiguration(controller, number, record);
}

void addsSpare(void *controller, uint16_t number, unsigned drive)
{
    _LOGICAL_DRIVE_CONFIG record{};
    // Reading first keeps existing spares and every other field in the record sent back.
    request(controller, LogicalDriveFleet::kSenseConfiguration, OSTREL_DIRECTION_IN, number, record);
    uint32_t spares = record.dwSpareAssignmentMap;
    setBit(spares, record.pbBigSpareAssignmentMap, drive);
    record.dwSpareAssignmentMap = spares;
    setConfiguration(controller, number, record);
}

void remakes(void *controller, uint16_t number, uint32_t signature)
{
    _LOGICAL_DRIVE_CONFIG record{};
    request(controller, LogicalDriveFleet::kSenseConfiguration, OSTREL_DIRECTION_IN, number, record);
    // One read and one write: no separate deletion is sent, and only the signature differs.
    record.dwSignature = signature;
    setConfiguration(controller, number, record);
}

void before(const OstrelSim::Match &match, const std::function<void(void *controller)> &change, uint32_t passing)
{
    // The order matters: the empty action uses up the first matches. With passing 2, the change
    // meets the third.
    OstrelSim::hookRequest({.match = match, .action = [](void *) {}, .times = passing});
    OstrelSim::hookRequest({.match = match, .action = change});
}

} // namespace OtherHost
