/*
 * Combines the results of three device inquiries in one 802-byte block and converts the block's
 * own 32-bit numbers in place. After a leading count, the same pattern occurs three times: ten
 * bytes of outcome, then a 256-byte response. The response types come from their own headers, so a
 * change of size in any of them moves everything behind it and trips the assertions here.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/ScsiDeviceInformation.h"
#include "commands/payloads/ScsiStandardInquiryData.h"
#include "commands/payloads/ScsiVelmorInquiryData.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Three inquiries that the controller runs on a device, each with its outcome.
struct _PASS_THROUGH_SPECIAL_INQUIRY {
    Payload::DWord dwNumberInquiryCommands;
    // The outcome group is four status and sense bytes, one 32-bit number and two more bytes, 10
    // in all. Starting at offset 4, it puts the response at 14.
    uint8_t bInquiryCAMStatus;
    uint8_t bInquirySCSIStatus;
    uint8_t bInquirySenseErrorCode;
    uint8_t bInquirySenseKey;
    Payload::DWord dwInquirySenseInfo;
    uint8_t bInquiryAdditionalSenseCode;
    uint8_t bInquiryAdditionalSenseCodeQualifier;
    // Occupies offsets 14 to 269, and the next outcome group follows directly.
    _SCSI_STANDARD_INQUIRY_DATA standardInquiryResponse;
    // The second group starts 10 + 256 = 266 bytes after the first, at 270.
    uint8_t bDeviceInformationPageCAMStatus;
    uint8_t bDeviceInformationPageSCSIStatus;
    uint8_t bDeviceInformationPageSenseErrorCode;
    uint8_t bDeviceInformationPageSenseKey;
    Payload::DWord dwDeviceInformationPageSenseInfo;
    uint8_t bDeviceInformationPageAdditionalSenseCode;
    uint8_t bDeviceInformationPageAdditionalSenseCodeQualifier;
    _SCSI_DEVICE_INFORMATION deviceInformationResponse;
    // The third group is again 266 bytes on, at 536, with its response at 546.
    uint8_t bVelmorInquiryPageCAMStatus;
    uint8_t bVelmorInquiryPageSCSIStatus;
    uint8_t bVelmorInquiryPageSenseErrorCode;
    uint8_t bVelmorInquiryPageSenseKey;
    Payload::DWord dwVelmorInquiryPageSenseInfo;
    uint8_t bVelmorInquiryPageAdditionalSenseCode;
    uint8_t bVelmorInquiryPageAdditionalSenseCodeQualifier;
    _SCSI_VELMOR_INQUIRY_DATA velmorInquiryResponse;
};

// 4 + 3 * 266 = 802. The block has no filler at the end, so there is no spare room to absorb a new
// field.
static_assert(sizeof(_PASS_THROUGH_SPECIAL_INQUIRY) == 802);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, dwNumberInquiryCommands) == 0);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bInquiryCAMStatus) == 4);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bInquirySCSIStatus) == 5);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bInquirySenseErrorCode) == 6);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bInquirySenseKey) == 7);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, dwInquirySenseInfo) == 8);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bInquiryAdditionalSenseCode) == 12);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bInquiryAdditionalSenseCodeQualifier) == 13);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, standardInquiryResponse) == 14);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bDeviceInformationPageCAMStatus) == 270);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bDeviceInformationPageSCSIStatus) == 271);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bDeviceInformationPageSenseErrorCode) == 272);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bDeviceInformationPageSenseKey) == 273);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, dwDeviceInformationPageSenseInfo) == 274);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bDeviceInformationPageAdditionalSenseCode) == 278);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bDeviceInformationPageAdditionalSenseCodeQualifier) == 279);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, deviceInformationResponse) == 280);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bVelmorInquiryPageCAMStatus) == 536);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bVelmorInquiryPageSCSIStatus) == 537);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bVelmorInquiryPageSenseErrorCode) == 538);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bVelmorInquiryPageSenseKey) == 539);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, dwVelmorInquiryPageSenseInfo) == 540);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bVelmorInquiryPageAdditionalSenseCode) == 544);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, bVelmorInquiryPageAdditionalSenseCodeQualifier) == 545);
static_assert(offsetof(_PASS_THROUGH_SPECIAL_INQUIRY, velmorInquiryResponse) == 546);

// Expects a non-null buffer holding the whole record, and changes it in place the same way in both
// directions.
inline void convertPassThroughSpecialInquiryByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_PASS_THROUGH_SPECIAL_INQUIRY *>(payload);
    Payload::convertLittleEndian(record.dwNumberInquiryCommands);
    // The three sense numbers are at 8, 274 and 540, one per outcome group. The other outcome
    // fields are single bytes and need no swap, and the response blocks are not touched here.
    Payload::convertLittleEndian(record.dwInquirySenseInfo);
    Payload::convertLittleEndian(record.dwDeviceInformationPageSenseInfo);
    Payload::convertLittleEndian(record.dwVelmorInquiryPageSenseInfo);
}
