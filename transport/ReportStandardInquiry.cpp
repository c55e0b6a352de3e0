/*
 * Builds a six-byte INQUIRY whose length byte and transfer length share one constant.
 */
#include "transport/ReportStandardInquiry.h"

#include "transport/ScsiTransferKind.h"

ReportStandardInquiry::ReportStandardInquiry(unsigned char *reply)
    : SingleTransferCommand({0x12, 0x00, 0x00, 0x00, kReplyLength, 0x00}, kScsiDataIn, reply, kReplyLength)
{
}
