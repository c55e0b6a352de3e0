#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// What a host sets for every module of its process, and what it reads of them; the product never
// includes this.
namespace kernel::control {

// The command line that every module of the process reads from now on.
void setCommandLine(std::u16string line);
// Back to the arguments the process was started with.
void forgetCommandLine();

// Takes every sleep of the process from now on (on the sleeping thread); an empty one sleeps for
// real again.
void setSleeper(std::function<void(std::chrono::milliseconds)> sleeper);

// Notes a request to stop the process for the work that holds such requests (StopRequests.h) and
// answers true; false, noting nothing, when no work holds them: the caller then ends the process as
// the request asks. Safe in a signal handler.
bool noteStopRequest();
// Forgets a noted request.
void forgetStopRequest();

// The engine's lines (EngineLogLines.h) as a host shows them: kept from followEngineLog() until
// stopFollowingEngineLog(). `text` holds whole lines as the engine logged them, each ending in a
// line feed; `dropped` counts the lines that were not kept because the lines waiting filled the
// room.
struct EngineLogLines {
    std::string text;
    std::size_t dropped = 0;
};
// Keeps the engine's lines from now on, none from before.
void followEngineLog();
// Waits until a line waits to be taken or following stops; false once it stopped.
bool awaitEngineLogLines();
// What waits, taken: nothing when nothing waits.
EngineLogLines takeEngineLogLines();
// Keeps no more lines and wakes a host that waits; what waits can still be taken.
void stopFollowingEngineLog();

} // namespace kernel::control
