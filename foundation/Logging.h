#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace util {

// A line holds its time stamp ("h:mm:ss.mmm  "), a thread's id ("[id]  ") and the message, in 498
// bytes before its line feed. A message longer than its room is not kept (the line holds the time
// stamp alone): a text that may be longer is logged as several lines of at most messageRoom bytes.
inline constexpr std::size_t lineArea = 498;
inline constexpr std::size_t messageRoom = lineArea - (sizeof "hh:mm:ss.mmm  " - 1) - (sizeof "[ffffffff]  " - 1);

// The process-wide logger: one line per message, "h:mm:ss.mmm  " in local time, then "[id]  "
// for threads other than the one that made the logger, then the message, written with one write
// to the output descriptor (standard error until another is set). Whole lines are serialised by
// one mutex, so any thread may log. Logging never raises; a failure loses the message, and the first
// write that fails after a descriptor is set is handed to the failure report set for it. Each line
// also goes to the line copy set for the descriptor, whether or not the descriptor took it.
class Logging {
public:
    Logging();
    virtual ~Logging() = default;

    // Made on first use and never destroyed, so that a line written while the process ends still
    // finds it; it lies in its library's own storage and goes with it.
    static Logging *instance();

    virtual void setDebug(bool debug);
    virtual bool isDebug() const;
    [[gnu::format(printf, 2, 3)]] virtual void log(const char *format, ...);
    virtual void vlog(const char *format, va_list arguments);
    [[gnu::format(printf, 2, 3)]] virtual void debugLog(const char *format, ...);
    // Sets where lines go from now on, with no failure report and no line copy.
    virtual void setFileDescriptor(int descriptor);
    // Called once, with the system's error number, when a line cannot be written whole to the
    // descriptor set last; later lines are still tried. Called under the logger's lock: it must
    // not log.
    void setWriteFailureReport(std::function<void(int error)> report);
    // Hands each line from now on, without its line feed, to the copy, under the logger's lock and
    // after its write, also after close(): a copy must not log. Until a descriptor is set or the
    // output is closed again.
    void setLineCopy(void (*copy)(std::string_view line));

    // Stops all output, the line copy's too (until a descriptor or a copy is set again).
    static void close();

private:
    std::uint32_t m_creatorThreadId;
    std::atomic<bool> m_debug{false};
};

[[gnu::format(printf, 1, 2)]] void log(const char *format, ...);
[[gnu::format(printf, 1, 2)]] void debug(const char *format, ...);

} // namespace util
