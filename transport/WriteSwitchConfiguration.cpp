/*
 * Converts its copy of the configuration, sends it once and, only after a good answer, polls with
 * separate TEST UNIT READY commands until one succeeds or the limit is reached.
 */
#include "transport/WriteSwitchConfiguration.h"

#include "foundation/Clock.h"
#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"
#include "transport/TestUnitReady.h"

#include <cstring>

namespace {

constexpr uint32_t kSwitchSettlingLimitMs = 240000;
constexpr uint32_t kSwitchSettlingStepMs = 2000;

} // namespace

// The CDB's length bytes 0x01 0x60 are 352 and must agree with kSwitchConfigurationLength.
WriteSwitchConfiguration::WriteSwitchConfiguration(const unsigned char *configuration)
    : SingleTransferCommand({0x3B, 0x01, 0x01, 0, 0, 0, 0, 0x01, 0x60, 0}, kScsiDataOut, configuration_,
                            kSwitchConfigurationLength)
{
    std::memcpy(configuration_, configuration, sizeof configuration_);
}

// The write's answer stands whatever the settling wait finds.
bool WriteSwitchConfiguration::issue(SCSIDevice &device, ScsiRequest &request)
{
    // Must come before the send, which reads configuration_ itself; the caller's configuration
    // stays as it was.
    for (int field : kSwitchConfigurationFields)
        convertToBigEndianInPlace<uint16_t>(configuration_ + field);
    if (!sendOnce(device, request))
        return false;
    // The first poll comes at once and each failed one is followed by 2000 ms of sleep, so there
    // are at most 120 polls; their own time is not counted.
    for (uint32_t waited = 0; waited < kSwitchSettlingLimitMs; waited += kSwitchSettlingStepMs) {
        TestUnitReady ready;
        if (ready.execute(device))
            break;
        Common::sleep(kSwitchSettlingStepMs);
    }
    return true;
}
