#include "transport/ScsiCommand.h"

#include "transport/ScsiTransferKind.h"

#include "core/WriteLedger.h"

#include <cstdio>

namespace {

constexpr uint32_t kNoTransferKind = 0xFFFFFFFF; // matches no request: no underrun counts

// A command that carries data out changes the device it reached, whatever the operation answers;
// one the device answered without a target status counts, as a failing command status alone does
// not tell that nothing was done.
void noteTaken(const ScsiRequest &request)
{
    char text[32];
    std::snprintf(text, sizeof text, "SCSI 0x%02X", request.cdbLength != 0 ? unsigned{request.cdb[0]} : 0u);
    Core::WriteLedger::Note(text);
}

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
    if (!stoppedEarly()) {
        const bool succeeded = conclude(request, result, kScsiDataOut);
        if (request.direction == kScsiDataOut && (succeeded || (request.libraryStatus == 0 && request.scsiStatus == 0)))
            noteTaken(request);
        return succeeded;
    }
    conclude(request, result, kNoTransferKind);
    return false;
}
