#include "transport/ScsiCommand.h"

#include "transport/ScsiTransferKind.h"

namespace {

constexpr uint32_t kNoTransferKind = 0xFFFFFFFF; // matches no request: no underrun counts

} // namespace

bool ScsiCommand::execute(SCSIDevice &device)
{
    clearOutcome();
    unsigned char sense[32] = {};
    ScsiRequest request;
    request.sense = sense;
    request.senseLength = sizeof sense;
    copyInto(request);
    const bool result = issue(device, request);
    if (!stoppedEarly())
        return conclude(request, result, kScsiDataOut);
    conclude(request, result, kNoTransferKind);
    return false;
}
