#include "foundation/Logger.h"

#include "foundation/List.h"
#include "foundation/Pair.h"
#include "foundation/StampedLine.h"

#include <mutex>

namespace Common {
namespace {

struct LoggerState {
    std::mutex guard;
    list<pair<unsigned char, shared_ptr<OutputStream>>> sinks;
    bool disabled = false;
};

// Kept for the whole process, so a line written while the process ends still finds its sinks.
LoggerState &loggerState()
{
    static LoggerState *instance = new LoggerState;
    return *instance;
}

} // namespace

void Logger::addSink(unsigned char mask, const shared_ptr<OutputStream> &stream)
{
    std::lock_guard lock(loggerState().guard);
    loggerState().sinks.push_back(pair<unsigned char, shared_ptr<OutputStream>>(mask, stream));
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
    const string time = ctimeText();
    for (const auto &sink : loggerState().sinks) {
        if (sink.first & level)
            writeStampedLine(*sink.second, time, message);
    }
}

} // namespace Common
