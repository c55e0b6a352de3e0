#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace Bench {

// What a run costs besides its time, beside the benchmarks' ratios: the CPU time of every thread
// of the process (the library's, and the simulator's, which runs in the same process), the
// identifies that reached the controllers, the simulator's summed wake-up lateness and the
// process's peak memory.

inline std::chrono::duration<double, std::milli> processCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Identifies (BMIC 0x15) in the simulator's request log.
inline std::size_t identifiesLogged()
{
    const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const OstrelSim::LogEntry &entry) {
        return entry.function == OstrelSim::Function::ControlObject && entry.code == OSTREL_CONTROL_BMIC &&
               entry.opcode == 0x15;
    }));
}

inline double latenessMs()
{
    return std::chrono::duration<double, std::milli>(OstrelSim::lateness()).count();
}

// The peak resident memory starts again from what the process holds now.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory since the last reset, in MiB; 0 when the system does not say.
inline double peakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

} // namespace Bench
