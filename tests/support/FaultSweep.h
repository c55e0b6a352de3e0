#pragma once

// What the single-fault sweeps share: one run per library control request of a fault-free run,
// with one fault injected at that request. The faults are the three ways a request fails: the
// library refuses it, the device answers CHECK CONDITION, or the device answers with a command
// status that reads as a failure. Header-only.

#include "platform/ostrel/include/ostrel_sim.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace sweep {

enum class FaultKind { LibraryError, CheckCondition, CommandStatus };

inline const char *kindName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::LibraryError:
        return "library error";
    case FaultKind::CheckCondition:
        return "CHECK CONDITION";
    default:
        return "command status";
    }
}

// A control request as a fault's match names it: the device it reached, its control code and its
// opcode.
using RequestKey = std::tuple<std::string, uint32_t, uint8_t>;

inline std::vector<RequestKey> controlRequests()
{
    std::vector<RequestKey> keys;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject)
            keys.emplace_back(entry.device, entry.code, entry.opcode);
    }
    return keys;
}

// How many requests of the same key come before the index.
inline uint32_t occurrenceOf(const std::vector<RequestKey> &requests, std::size_t index)
{
    return static_cast<uint32_t>(
        std::count(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(index), requests[index]));
}

// The fault hits the occurrence-th request of its key: as many requests of the key pass untouched
// first, through a fault that changes nothing.
inline void injectAt(const RequestKey &key, uint32_t occurrence, FaultKind kind)
{
    OstrelSim::Match match;
    match.device = std::get<0>(key);
    match.controlCode = std::get<1>(key);
    match.code = std::get<2>(key);
    if (occurrence > 0) {
        OstrelSim::Fault pass;
        pass.match = match;
        pass.times = occurrence;
        OstrelSim::injectFault(pass);
    }
    OstrelSim::Fault fault;
    fault.match = match;
    switch (kind) {
    case FaultKind::LibraryError:
        fault.libraryStatus = 0x80000004;
        break;
    case FaultKind::CheckCondition:
        fault.scsiStatus = 2;
        fault.sense = {4, 0x44, 0};
        break;
    case FaultKind::CommandStatus:
        // 2 and 3 read as success; 4 is the controller's plain failure.
        fault.commandStatus = 4;
        break;
    }
    OstrelSim::injectFault(fault);
}

// The request indexes to sweep: all with KIVA_FULL_SWEEP=1, else about `sample` spread evenly.
inline std::vector<std::size_t> indexesToSweep(std::size_t count, std::size_t sample)
{
    const char *full = std::getenv("KIVA_FULL_SWEEP");
    const std::size_t step = (full != nullptr && std::string(full) == "1") || count <= sample ? 1 : count / sample;
    std::vector<std::size_t> indexes;
    for (std::size_t i = step / 2; i < count; i += step)
        indexes.push_back(i);
    return indexes;
}

} // namespace sweep
