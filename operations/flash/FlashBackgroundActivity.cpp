/*
 * Sends the pause or the resume command to a controller, with a log line before and after it. Both
 * functions share one template and differ only in the command trait and the texts.
 */
#include "operations/flash/FlashBackgroundActivity.h"

#include "operations/flash/LogFlashMessage.h"

#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"

namespace {

constexpr unsigned char kLevel = 2;

template <class Trait>
void send(BMICDevice &bmic, bool disableHotPlugEvents)
{
    NoTransferControllerCommand<Trait> command(disableHotPlugEvents ? 1u : 0u, 0);
    command.execute(bmic);
}

} // namespace

void pauseBackgroundActivityForFlash(BMICDevice &bmic, bool disableHotPlugEvents)
{
    logFlashMessage(kLevel, "Issuing pause background activity");
    send<PauseBackgroundActivityTrait>(bmic, disableHotPlugEvents);
    // Logged once execute has returned, whatever the outcome, so the line does not prove that the
    // controller accepted the command.
    logFlashMessage(kLevel, "Pause background activity completed");
}

void resumeBackgroundActivityAfterFlash(BMICDevice &bmic, bool disableHotPlugEvents)
{
    logFlashMessage(kLevel, "Issuing resume background activity");
    send<ResumeBackgroundActivityTrait>(bmic, disableHotPlugEvents);
    logFlashMessage(kLevel, "Resume background activity completed");
}
