#include "transport/BmicCommand.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"
#include "foundation/DebugLog.h"
#include "foundation/Clock.h"
#include "foundation/NumberText.h"
#include "transport/BMICForwardDevice.h"
#include "transport/FixedFormatSense.h"

#include <cstdio>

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

// The controller answered without refusing the request (no target status): a failing command
// status alone does not tell that nothing was done, so such a write counts as taken.
bool reachedUnrefused(const BmicRequest &request)
{
    return request.libraryStatus == 0 && request.scsiStatus == 0;
}

Common::string describeWrite(const BmicRequest &request)
{
    char text[64];
    std::snprintf(text, sizeof text, "BMIC 0x%02X index %u", unsigned{request.opcode}, unsigned{request.index});
    return text;
}

// The tree's device that a request sent through the facet reaches: a facet below a controller
// (an array, a cage, a drive) forwards to its parent's. Null for a facet outside the tree.
Core::Device *reachedThrough(BMICDevice &facet)
{
    auto *device = dynamic_cast<Core::Device *>(&facet);
    while (device != nullptr && dynamic_cast<BMICForwardDevice *>(device) != nullptr)
        device = device->HasParent() ? device->GetParent().get() : nullptr;
    return device;
}

} // namespace

// A refusal names the device whose read failed, not the one the request went through: an array
// just planned, or a cage, is no device to look at, and may hold another number after the write.
// Only a thread with a scope open reads the tree here: its devices are then its operation's, under
// its tree lock.
void BmicCommand::noteRefusal(const BmicRequest &request, BMICDevice &facet) const
{
    if (replyOptional_ || !Core::WriteLedger::Listening())
        return;
    char text[96];
    std::snprintf(text, sizeof text, "BMIC 0x%02X index %u: %s", unsigned{request.opcode}, unsigned{request.index},
                  describe().c_str());
    const Core::Device *controller = reachedThrough(facet);
    Common::string named = controller != nullptr ? controller->GetAttribute(ATTR_NAME_UNIQUE_ID) : Common::string();
    if (!named.empty() && subjectTag_ != nullptr)
        named += subjectTag_ + Common::toString(subjectNumber_);
    Core::WriteLedger::NoteRefusal(text, named);
}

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
    const bool succeeded = conclude(request, result, kDataOut);
    const bool changes = request.direction == kDataOut || changesDevice_;
    // A command that carries data to the controller, or that its maker marks as a change, changes
    // it: the operation that sent it has left the controller changed, whatever it answers. One the
    // controller refused with a target status changed nothing, but says that the controller is not
    // what the write was planned from.
    if (changes && (succeeded || reachedUnrefused(request)))
        Core::WriteLedger::Note(describeWrite(request));
    else if (changes && request.libraryStatus == 0)
        Core::WriteLedger::NoteRefusedWrite(describeWrite(request));
    if (!changes && !succeeded)
        noteRefusal(request, device);
    return succeeded;
}
