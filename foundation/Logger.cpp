#include "foundation/Logger.h"

#include "foundation/List.h"
#include "foundation/Pair.h"
#include "foundation/StampedLine.h"

#include <mutex>

namespace Common {
namespace {

struct State {
    std::mutex guard;
    list<pair<unsigned char, shared_ptr<OutputStream>>> sinks;
    bool disabled = false;
};

// Kept for the whole process, so a line written while the process ends still finds its sinks.
State &state()
{
    static State *instance = new State;
    return *instance;
}

} // namespace

void Logger::addSink(unsigned char mask, const shared_ptr<OutputStream> &stream)
{
    std::lock_guard lock(state().guard);
    state().sinks.push_back(pair<unsigned char, shared_ptr<OutputStream>>(mask, stream));
}

void Logger::clearSinks()
{
    std::lock_guard lock(state().guard);
    state().sinks.clear();
}

void Logger::disable()
{
    std::lock_guard lock(state().guard);
    state().disabled = true;
}

void Logger::enable()
{
    std::lock_guard lock(state().guard);
    state().disabled = false;
}

void Logger::log(unsigned char level, const char *message)
{
    std::lock_guard lock(state().guard);
    if (state().disabled)
        return;
    const string time = ctimeText();
    for (const auto &sink : state().sinks) {
        if (sink.first & level)
            writeStampedLine(*sink.second, time, message);
    }
}

} // namespace Common
