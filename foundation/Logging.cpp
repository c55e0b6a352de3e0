/*
 * Builds each message as one line on the stack, writes it to a descriptor and then passes it to an
 * optional copy function. The logging calls all end in Logging::vlog, which takes the mutex, puts
 * stamp, thread id and text together and calls writeLine. Descriptor, failure report and line copy
 * are shared by the whole process and not kept in the object. Constructing the logger is what
 * first opens the output, on descriptor 2.
 */
#include "foundation/Logging.h"
#include "foundation/LoggingReset.h"

#include "foundation/Clock.h"
#include "foundation/sys/MutexLock.h"
#include "foundation/sys/UncheckedMutex.h"
#include "platform/kernel/CountedFormat.h"
#include "platform/kernel/NeverDestroyed.h"
#include "platform/kernel/ThreadId.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>
#include <utility>
#include <unistd.h>

namespace util {
namespace {

constexpr int noOutput = -1;

// Atomic because vlog and close test it before they take the mutex, and the exit guard stores to
// it without the mutex.
std::atomic<int> outputDescriptor = noOutput;
// Guarded by the logging mutex; the copy is read without it only to pass a logger with no output.
std::function<void(int)> writeFailureReport;
std::atomic<void (*)(std::string_view)> lineCopy = nullptr;

sys::UncheckedMutex &loggingMutex()
{
    static sys::UncheckedMutex mutex;
    return mutex;
}

// Made after the logging mutex, so it is destroyed before it: from then on, while the process
// tears its statics down, nothing is written.
struct ExitGuard {
    ~ExitGuard()
    {
        outputDescriptor = noOutput;
        lineCopy = nullptr;
    }
};

void startExitGuard()
{
    static ExitGuard guard;
}

// "h:mm:ss.mmm  " of the local time; the length written. The milliseconds are those past the second
// that the instant falls in, never negative, also before 1970.
int timePrefix(char *line)
{
    const Common::Clock::WallTime now = Common::Clock::current().now();
    const std::time_t seconds = Common::wallSeconds(now);
    // For an instant 250 ms before 1970, whose second is -1, the difference is 750.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - std::chrono::system_clock::from_time_t(seconds))
            .count();
    std::tm local{};
    localtime_r(&seconds, &local);
    // The hour is padded with a blank, so the stamp is 14 bytes long at any hour: " 9:05:07.042
    // ".
    return std::snprintf(line, lineArea, "%2d:%02d:%02d.%03d  ", local.tm_hour, local.tm_min, local.tm_sec,
                         static_cast<int>(milliseconds));
}

// The whole line, across short writes; a failure is reported once per descriptor.
void writeLine(const char *line, std::size_t length)
{
    if (outputDescriptor == noOutput)
        return;
    while (length > 0) {
        const ssize_t count = ::write(outputDescriptor, line, length);
        // A signal that arrives before any byte is written leaves the line as it was, so the same
        // write is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A write that returns 0 sets no errno, so EIO is reported in its place.
            const int error = count < 0 ? errno : EIO;
            // The exchange empties the stored report before the call, so later failures find none
            // until another is set.
            if (const std::function<void(int)> report = std::exchange(writeFailureReport, nullptr))
                report(error);
            return;
        }
        // After 40 of 100 bytes, the next round writes the other 60 from where this one stopped.
        line += count;
        length -= static_cast<std::size_t>(count);
    }
}

} // namespace

Logging::Logging() : m_creatorThreadId(kernel::currentThreadId())
{
    // Called only to construct the static mutex ahead of the guard. Statics are destroyed in
    // reverse order, so swapping these two calls would let the mutex go first.
    loggingMutex();
    startExitGuard();
    outputDescriptor = 2;
}

Logging *Logging::instance()
{
    static kernel::NeverDestroyed<Logging> logging;
    return &logging.get();
}

void ForgetLoggingForTests()
{
    Logging *logging = Logging::instance();
    // The new logger is built in the same storage, so pointers from instance() still reach it. No
    // lock is held here, so no other thread may be logging meanwhile.
    logging->~Logging();
    ::new (static_cast<void *>(logging)) Logging;
}

void Logging::setDebug(bool debug)
{
    m_debug = debug;
}

bool Logging::isDebug() const
{
    return m_debug;
}

void Logging::log(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    try {
        // vlog is virtual and an override may throw; catching here lets va_end run and keeps the
        // exception from the caller.
        vlog(format, arguments);
    } catch (...) {
    }
    va_end(arguments);
}

void Logging::vlog(const char *format, va_list arguments)
{
    // A cheap way out without the mutex. A line copy alone is reason enough to go on, since it
    // still gets lines when there is no descriptor.
    if (outputDescriptor == noOutput && lineCopy == nullptr)
        return;
    try {
        sys::MutexLock lock(loggingMutex());
        char line[lineArea + 1]; // one spare byte for the line feed
        std::size_t length = static_cast<std::size_t>(timePrefix(line));
        const std::uint32_t caller = kernel::currentThreadId();
        if (caller != m_creatorThreadId) {
            // At most 12 bytes, as in "[ffffffff]  ". With the 14 of the stamp that leaves 472 for
            // the message, which is messageRoom.
            length += static_cast<std::size_t>(std::snprintf(line + length, lineArea - length, "[%04x]  ", caller));
        }
        const int written = kernel::countedFormat(line + length, lineArea - length, format, arguments);
        if (written > 0)
            length += static_cast<std::size_t>(written);
        // A message that brings its own line feed gets no second one; an empty message leaves the
        // prefix alone on the line. When all 498 bytes are used, the feed goes to index 498, the
        // spare byte.
        if (written <= 0 || line[length - 1] != '\n')
            line[length++] = '\n';
        writeLine(line, length);
        // Loaded once into a local, so the pointer tested is the pointer called even if the exit
        // guard clears the shared one in between.
        if (void (*const copy)(std::string_view) = lineCopy)
            copy(std::string_view(line, length - 1));
    } catch (...) {
    }
}

void Logging::debugLog(const char *format, ...)
{
    // Tested before any formatting, so a debug line costs little while debug is off.
    if (!instance()->isDebug())
        return;
    va_list arguments;
    va_start(arguments, format);
    try {
        instance()->vlog(format, arguments);
    } catch (...) {
    }
    va_end(arguments);
}

void Logging::setFileDescriptor(int descriptor)
{
    try {
        sys::MutexLock lock(loggingMutex());
        // Report and copy belong to the descriptor and are dropped with the old one under the same
        // lock. Set the descriptor first, then its report and copy.
        outputDescriptor = descriptor;
        writeFailureReport = nullptr;
        lineCopy = nullptr;
    } catch (...) {
    }
}

void Logging::setWriteFailureReport(std::function<void(int error)> report)
{
    try {
        sys::MutexLock lock(loggingMutex());
        writeFailureReport = std::move(report);
    } catch (...) {
    }
}

void Logging::setLineCopy(void (*copy)(std::string_view line))
{
    try {
        sys::MutexLock lock(loggingMutex());
        lineCopy = copy;
    } catch (...) {
    }
}

void Logging::close()
{
    // Does not call instance(), so closing never creates the logger; if it is created afterwards,
    // its constructor still sets descriptor 2.
    if (outputDescriptor == noOutput && lineCopy == nullptr)
        return;
    try {
        sys::MutexLock lock(loggingMutex());
        outputDescriptor = noOutput;
        writeFailureReport = nullptr;
        lineCopy = nullptr;
    } catch (...) {
    }
}

void log(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    try {
        Logging::instance()->vlog(format, arguments);
    } catch (...) {
    }
    va_end(arguments);
}

void debug(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    try {
        // Inside the try because the first call constructs the logger, and a failure there must
        // not reach the caller either.
        Logging *logging = Logging::instance();
        if (logging->isDebug())
            logging->vlog(format, arguments);
    } catch (...) {
    }
    va_end(arguments);
}

} // namespace util
