#pragma once

#include <cstddef>
#include <string_view>

namespace kernel {

// Stands in for the console on which a host shows the engine's log as it is written: the engine
// hands each line that it logs to the host of its process, wherever its log file had to go and
// also where no file could take it, so that the host shows what the engine wrote in this run and
// never what stands at the log's path later. Lines are kept only while a host follows them, and at
// most engineLogLinesKept bytes of them wait to be shown: a message beyond that is counted, by the
// lines it holds, not kept, so the engine never waits for the console nor grows with what the host
// has not shown yet. A host reads them through ProcessControl.h.
inline constexpr std::size_t engineLogLinesKept = 1048576;

void handEngineLogLine(std::string_view line);

// Whether a host of this process shows the engine's lines from now on.
bool engineLogFollowed();

} // namespace kernel
