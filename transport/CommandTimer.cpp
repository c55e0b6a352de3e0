/*
 * Writes the time since a timer's construction to the debug log, provided the timing switch is on
 * at the moment of the report.
 */
#include "transport/CommandTimer.h"

#include "foundation/DebugLog.h"
#include "transport/CommandTiming.h"

#include <cstdio>

namespace {

// Returned by value, so the text lives until the logging call that uses it has finished.
struct SecondsText {
    char text[64];
};

SecondsText formatSeconds(double seconds)
{
    SecondsText result;
    std::snprintf(result.text, sizeof result.text, "%f", seconds);
    return result;
}

} // namespace

void CommandTimer::reportBmic(uint8_t opcode) const
{
    if (!isCommandTimingEnabled())
        return;
    Common::DebugLog::printf("Opcode %d took %s seconds", opcode, formatSeconds(stopWatch_.elapsedSeconds()).text);
}

void CommandTimer::reportScsi() const
{
    if (!isCommandTimingEnabled())
        return;
    Common::DebugLog::printf("SCSI Command took %s seconds", formatSeconds(stopWatch_.elapsedSeconds()).text);
}
