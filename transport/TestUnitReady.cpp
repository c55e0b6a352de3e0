/*
 * Sends a six-byte CDB of zeros with no data phase.
 */
#include "transport/TestUnitReady.h"

#include "transport/ScsiTransferKind.h"

TestUnitReady::TestUnitReady() : SingleTransferCommand({0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, kScsiNoData, nullptr, 0)
{
}
