#pragma once

#include <chrono>
#include <cstdint>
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

// Where the engine last said that it writes its log (EngineLogPlace.h), and from which byte its
// session's lines start; `tellings` counts what it said, so that a host sees a new session in the
// same file. An empty path before the engine said anything, or when its session keeps no log.
struct EngineLogPlace {
    std::string path;
    std::uintmax_t start = 0;
    unsigned long tellings = 0;
};
EngineLogPlace engineLogPlace();

} // namespace kernel::control
