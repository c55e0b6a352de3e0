/*
 * Sends a 12-byte parameter block that starts zeroed and takes the key from byte 4 on; the command
 * needs no other input.
 */
#include "transport/KVZ2DisableACL.h"

#include "transport/ScsiTransferKind.h"

#include <vector>

namespace {

constexpr uint32_t kParameterLength = 12;

} // namespace

KVZ2DisableACL::KVZ2DisableACL()
    : AccessControlCommand({0x87, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataOut)
{
}

bool KVZ2DisableACL::issue(SCSIDevice &device, ScsiRequest &request)
{
    std::vector<unsigned char> parameters(kParameterLength);
    placeKey(parameters.data() + 4);
    return sendParameters(device, request, parameters, kParameterLength);
}
