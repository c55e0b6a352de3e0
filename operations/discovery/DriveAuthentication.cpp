/*
 * Turns the authentication bytes of a physical-drive status reply into text attributes on the
 * drive. The carrier's byte is looked at first, because a zero there settles both statuses;
 * otherwise two small functions translate the codes, and both fall back to a general failure text
 * for a code they do not list.
 */
#include "operations/discovery/DriveAuthentication.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"

namespace Operations {

namespace {

const char *driveStatus(uint8_t code)
{
    switch (code) {
    case 0x00:
        return ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT0;
    case 0x01:
        return ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT1;
    case 0x80:
        return ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_OK;
    default:
        return ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL;
    }
}

// The carrier's codes are not the drive's: 1 means OK here but is a failure result in driveStatus,
// so the two functions cannot be merged.
const char *carrierStatus(uint8_t code)
{
    if (code == 1)
        return ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK;
    if (code == 2)
        return ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NO_COMMUNICATION;
    return ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_FAIL;
}

} // namespace

void PublishDriveAuthentication(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply)
{
    AttributeWriter writer(drive);
    // With a zero here the drive's own code is ignored and neither version is written.
    if (reply.bPellisCarrierAuthentication == 0) {
        writer.text(ATTR_NAME_CARRIER_AUTHENTICATION_STATUS,
                    ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK);
        writer.text(ATTR_NAME_DRIVE_AUTHENTICATION_STATUS, ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK);
        return;
    }
    writer.text(ATTR_NAME_DRIVE_AUTHENTICATION_STATUS, driveStatus(reply.bDriveAuthentication));
    writer.text(ATTR_NAME_CARRIER_AUTHENTICATION_STATUS, carrierStatus(reply.bPellisCarrierAuthentication));
    writer.number(ATTR_NAME_CARRIER_APPLICATION_VERSION, reply.bPellisCarrierApplicationVersion);
    writer.number(ATTR_NAME_CARRIER_BOOTLOADER_VERSION, reply.bPellisCarrierBootloaderVersion);
}

} // namespace Operations
