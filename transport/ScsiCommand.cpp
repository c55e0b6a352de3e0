#include "transport/ScsiCommand.h"

namespace {

constexpr uint32_t kDataOut = 2;

}  // namespace

bool ScsiCommand::execute(SCSIDevice &device)
{
    clearOutcome();
    unsigned char sense[32] = {};
    ScsiRequest request;
    request.sense = sense;
    request.senseLength = sizeof sense;
    copyInto(request);
    const bool result = issue(device, request);
    return conclude(request, result, kDataOut);
}
