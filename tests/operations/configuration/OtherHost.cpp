#include "tests/operations/configuration/OtherHost.h"

#include "tests/operations/configuration/LogicalDriveFleet.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "platform/ostrel/include/ostrel.h"

#include <gtest/gtest.h>

namespace OtherHost {
namespace {

void setConfiguration(void *controller, uint16_t number, _LOGICAL_DRIVE_CONFIG &record)
{
    uint8_t sense[32] = {};
    OSTREL_BMIC_REQUEST request{};
    request.opcode = LogicalDriveFleet::kSetConfiguration;
    request.index = number;
    request.data = &record;
    request.dataLength = sizeof record;
    request.sense = sense;
    request.senseLength = sizeof sense;
    uint32_t length = sizeof request;
    ASSERT_EQ(OstrelControlObject(controller, OSTREL_CONTROL_BMIC, OSTREL_DIRECTION_OUT, &request, &length, 0, 0),
              OSTREL_STATUS_SUCCESS);
    ASSERT_EQ(+request.commandStatus, 0);
    ASSERT_EQ(+request.scsiStatus, 0) << "the other host's configuration of logical drive " << number;
}

} // namespace

void makes(void *controller, uint16_t number, const std::vector<unsigned> &drives, uint32_t signature)
{
    _LOGICAL_DRIVE_CONFIG record{};
    for (const unsigned drive : drives) {
        record.dwDriveAssignmentMap = record.dwDriveAssignmentMap | (1u << drive);
        record.pbBigDriveAssignmentMap[drive / 8] =
            static_cast<uint8_t>(record.pbBigDriveAssignmentMap[drive / 8] | (1u << (drive % 8)));
    }
    record.wAssignedDrives = static_cast<uint16_t>(drives.size());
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
    _LOGICAL_DRIVE_CONFIG record{};
    setConfiguration(controller, number, record);
}

void before(const OstrelSim::Match &match, const std::function<void(void *controller)> &change)
{
    OstrelSim::hookRequest({.match = match, .action = change});
}

} // namespace OtherHost
