#include "transport/BmicCommand.h"

#include "foundation/DebugLog.h"
#include "foundation/Clock.h"
#include "transport/FixedFormatSense.h"

namespace {

constexpr unsigned kRetryPauseMs = 2000;
constexpr uint32_t kDataOut = 1;
constexpr uint8_t kCheckCondition = 2;

// The controller asks for the command again: UNIT ATTENTION, or NOT READY / ILLEGAL REQUEST
// with ASC 4 (logical unit not ready).
bool notReadyYet(const BmicRequest &request)
{
    if (request.scsiStatus != kCheckCondition)
        return false;
    const FixedFormatSense sense = FixedFormatSense::of(request);
    return sense.senseKey == 6 || (sense.senseKey == 2 && sense.asc == 4) || (sense.senseKey == 5 && sense.asc == 4);
}

} // namespace

bool BmicCommand::execute(BMICDevice &device)
{
    clearOutcome();
    unsigned char sense[32] = {};
    BmicRequest request;
    request.sense = sense;
    request.senseLength = sizeof sense;
    copyInto(request);

    preSend();
    bool result = false;
    bool retry = false;
    // The request and sense buffer carry over between attempts, as the controller expects, and
    // each attempt offers the whole sense buffer again (a facet never shortens it); the pause also
    // follows an attempt that still asks for a retry when the limit is reached.
    for (unsigned attempts = 0; attempts == 0 || (retry && attempts <= retryLimit_);) {
        ++attempts;
        result = issue(device, request);
        retry = notReadyYet(request);
        if (retry && retryLimit_ > 0) {
            Common::DebugLog::printf("BMIC COMMAND RETRY");
            Common::sleep(kRetryPauseMs);
        }
    }
    postSend();
    return conclude(request, result, kDataOut);
}
