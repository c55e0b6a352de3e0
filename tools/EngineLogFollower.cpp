/*
 * Prints engine log lines from a second thread while the host is busy. start() turns following on
 * and runs a loop that waits, takes and prints; showNow() does the same taking and printing on the
 * caller's thread. stop() turns following off, joins the thread and prints what is left.
 */
#include "EngineLogFollower.h"

#include "foundation/PrintableText.h"
#include "platform/process/ProcessControl.h"
#include "platform/process/StandardOutput.h"

#include <cstdio>
#include <exception>
#include <string_view>
#include <system_error>

namespace {

std::string shownLines(const kernel::control::EngineLogLines &lines)
{
    std::string shown;
    std::string_view text = lines.text;
    // Each pass cuts one line off the front: "a\nb\n" gives two. Text behind the last line break
    // would not be shown.
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
        shown += "  log | " + Common::printable(text.substr(0, end)) + "\n";
    if (lines.dropped != 0)
        shown += "  log | (" + std::to_string(lines.dropped) +
                 " lines of the engine log are not shown here: the console fell behind)\n";
    return shown;
}

} // namespace

EngineLogFollower::~EngineLogFollower()
{
    stop();
}

std::optional<std::string> EngineLogFollower::start()
{
    kernel::control::followEngineLog();
    try {
        thread_ = std::thread([this] {
            try {
                // An exception leaving a thread's function would terminate the process.
                while (kernel::control::awaitEngineLogLines())
                    showWaitingLines();
            } catch (...) {
                // A wait that fails leaves the lines to be shown at the stop.
            }
        });
    } catch (const std::system_error &failure) {
        kernel::control::stopFollowingEngineLog();
        return "cannot start a thread: " + failure.code().message();
    }
    return std::nullopt;
}

void EngineLogFollower::showNow()
{
    showWaitingLines();
}

void EngineLogFollower::stop()
{
    // Makes a second stop, or one after a failed start, do nothing.
    if (!thread_.joinable())
        return;
    // Comes before the join, which waits for the loop to end.
    kernel::control::stopFollowingEngineLog();
    thread_.join();
    showWaitingLines();
}

// Taken and shown under one lock, so that what showNow() shows comes after what the thread took.
void EngineLogFollower::showWaitingLines()
{
    try {
        std::lock_guard lock(guard_);
        const std::string shown = shownLines(kernel::control::takeEngineLogLines());
        if (shown_ && !shown.empty())
            kernel::writeStandardOutput(shown);
    } catch (const std::exception &failure) {
        // exchange() returns the old value, so one failure is reported, whichever thread meets it
        // first.
        if (!failureSaid_.exchange(true))
            std::fprintf(stderr, "kiva-update: lines of the engine log are not shown: %s\n", failure.what());
    }
}
