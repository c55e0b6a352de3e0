/*
 * Keeps a process-wide list of sinks, each with a level mask, and hands every stamped message to
 * the sinks whose mask matches. One mutex covers the list and the off switch, and it stays held
 * while the sinks write, so a sink must not call back into Logger: the mutex is not recursive.
 */
#include "foundation/Logger.h"

#include "foundation/StampedLine.h"
#include "platform/kernel/NeverDestroyed.h"

#include <list>
#include <mutex>
#include <utility>

namespace Common {
namespace {

struct LoggerState {
    std::mutex guard;
    // Holds heap memory only while a sink is registered.
    std::list<std::pair<unsigned char, shared_ptr<OutputStream>>> sinks;
    bool disabled = false;
};

// Never destroyed, so a line written while the process ends still finds its sinks.
LoggerState &loggerState()
{
    static kernel::NeverDestroyed<LoggerState> instance;
    return instance.get();
}

} // namespace

void Logger::addSink(unsigned char mask, const shared_ptr<OutputStream> &stream)
{
    std::lock_guard lock(loggerState().guard);
    loggerState().sinks.emplace_back(mask, stream);
}

void Logger::clearSinks()
{
    std::lock_guard lock(loggerState().guard);
    loggerState().sinks.clear();
}

void Logger::disable()
{
    std::lock_guard lock(loggerState().guard);
    loggerState().disabled = true;
}

void Logger::enable()
{
    std::lock_guard lock(loggerState().guard);
    loggerState().disabled = false;
}

void Logger::log(unsigned char level, const char *message)
{
    std::lock_guard lock(loggerState().guard);
    if (loggerState().disabled)
        return;
    // Taken once before the loop, so all sinks show the same time for one message.
    const string time = ctimeText();
    for (const auto &sink : loggerState().sinks) {
        // One common bit is enough: mask 6 takes levels 2 and 4 but not 1, and level 0 reaches no
        // sink.
        if (sink.first & level)
            writeStampedLine(*sink.second, time, message);
    }
}

} // namespace Common
