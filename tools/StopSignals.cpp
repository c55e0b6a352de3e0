#include "StopSignals.h"

#include "platform/process/ProcessControl.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace {

constexpr char notice[] = "kiva-update: asked to stop: the run stops once the flash in progress has ended and "
                          "background activity is resumed\n";
std::atomic<bool> noticeGiven{false};
std::atomic<bool> noticeSaid{true};

// Only what a signal handler may do: atomics, write(2), and the signal's own default action.
void onStopSignal(int signal)
{
    const int saved = errno;
    if (kernel::control::noteStopRequest()) {
        if (!noticeGiven.exchange(true) && noticeSaid.load()) {
            const ssize_t written = ::write(STDERR_FILENO, notice, sizeof notice - 1);
            static_cast<void>(written);
        }
        errno = saved;
        return;
    }
    // Blocked while its handler runs, the signal raised again ends the run once the handler returns.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
    errno = saved;
}

} // namespace

void sayStopNotice(bool say)
{
    noticeSaid.store(say);
}

bool askedToStop()
{
    return noticeGiven.load();
}

void stopAfterTheFlashOnSignals()
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // The engine's own waits and reads go on as if nothing had happened.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT}) {
        // A signal that the run was started with ignored stays ignored throughout: a shell starts
        // its background jobs with SIGINT and SIGQUIT ignored, so that Ctrl-C meant for the
        // foreground leaves them alone.
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}
