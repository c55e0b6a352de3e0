/*
 * Sends the block once and, only if that succeeds, polls with separate TEST UNIT READY commands,
 * whose outcomes stay out of this command's own.
 */
#include "transport/WriteChassisSerialNumber.h"

#include "foundation/Clock.h"
#include "transport/ScsiTransferKind.h"
#include "transport/TestUnitReady.h"

#include <cstring>

namespace {

constexpr uint32_t kSettlingLimitMs = 30000;
constexpr uint32_t kSettlingStepMs = 500;

} // namespace

// The base only stores the address of block_, so filling it in the body is early enough for the
// send.
WriteChassisSerialNumber::WriteChassisSerialNumber(const unsigned char *block)
    : SingleTransferCommand({0x0A, 0xE0, 0x00, 0x93, 0x20, 0x00}, kScsiDataOut, block_, sizeof block_)
{
    std::memcpy(block_, block, sizeof block_);
}

// The write's answer stands whatever the settling wait finds.
bool WriteChassisSerialNumber::issue(SCSIDevice &device, ScsiRequest &request)
{
    if (!sendOnce(device, request))
        return false;
    Common::sleep(kSettlingStepMs);
    // Counts the sleep above, so at most 59 polls follow; with the sleep after the loop the sleeps
    // total at most 30,500 ms, the polls' own time not included.
    for (uint32_t waited = kSettlingStepMs; waited < kSettlingLimitMs; waited += kSettlingStepMs) {
        TestUnitReady ready;
        if (ready.execute(device))
            break;
        Common::sleep(kSettlingStepMs);
    }
    Common::sleep(kSettlingStepMs);
    return true;
}
