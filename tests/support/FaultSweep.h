#pragma once

// What the single-fault sweeps share: one run per library control request of a fault-free run,
// with one fault injected at that request. The faults are the three ways a request fails: the
// library refuses it, the device answers CHECK CONDITION, or the device answers with a command
// status that reads as a failure. The library's other calls that discovery relies on (readiness,
// enumeration, object information) are swept the same way with the library's failure. Header-only.

#include "platform/ostrel/include/ostrel_sim.h"
#include "tests/support/SweepIndexes.h"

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

inline std::vector<RequestKey>
controlRequests(const std::vector<OstrelSim::LogEntry> &entries = OstrelSim::requestLog())
{
    std::vector<RequestKey> keys;
    for (const OstrelSim::LogEntry &entry : entries) {
        if (entry.function == OstrelSim::Function::ControlObject)
            keys.emplace_back(entry.device, entry.code, entry.opcode);
    }
    return keys;
}

// A call of the library that is not a device request (readiness, the open and enumeration of a
// collection, object information), as a fault's match names it: the function, the device it
// reached (the parent of an enumeration), the class or information type, and the enumeration index.
using CallKey = std::tuple<OstrelSim::Function, std::string, uint32_t, uint32_t>;

inline std::vector<CallKey> libraryCalls(const std::vector<OstrelSim::LogEntry> &entries = OstrelSim::requestLog())
{
    using OstrelSim::Function;
    std::vector<CallKey> keys;
    for (const OstrelSim::LogEntry &entry : entries) {
        if (entry.function == Function::InitStatus || entry.function == Function::OpenObject ||
            entry.function == Function::GetObjectInfo)
            keys.emplace_back(entry.function, entry.device, entry.code, 0);
        else if (entry.function == Function::EnumObject)
            keys.emplace_back(entry.function, entry.device, entry.code, entry.index);
    }
    return keys;
}

// How many requests of the same key come before the index.
template <class Key>
uint32_t occurrenceOf(const std::vector<Key> &requests, std::size_t index)
{
    return static_cast<uint32_t>(
        std::count(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(index), requests[index]));
}

// The fault hits the occurrence-th call that its match selects: as many calls pass untouched
// first, through a fault that changes nothing.
inline void injectAtOccurrence(OstrelSim::Fault fault, uint32_t occurrence)
{
    if (occurrence > 0) {
        OstrelSim::Fault pass;
        pass.match = fault.match;
        pass.times = occurrence;
        OstrelSim::injectFault(pass);
    }
    OstrelSim::injectFault(fault);
}

// A fault of the kind on the requests of the key, once.
inline OstrelSim::Fault faultOf(const RequestKey &key, FaultKind kind)
{
    OstrelSim::Fault fault;
    fault.match.device = std::get<0>(key);
    fault.match.controlCode = std::get<1>(key);
    fault.match.code = std::get<2>(key);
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
    return fault;
}

// The fault hits the occurrence-th request of its key.
inline void injectAt(const RequestKey &key, uint32_t occurrence, FaultKind kind)
{
    injectAtOccurrence(faultOf(key, kind), occurrence);
}

// The library fails the occurrence-th call of its key.
inline void failLibraryCallAt(const CallKey &key, uint32_t occurrence)
{
    OstrelSim::Fault fault;
    fault.match.function = std::get<0>(key);
    fault.match.device = std::get<1>(key);
    fault.match.code = std::get<2>(key);
    if (fault.match.function == OstrelSim::Function::EnumObject)
        fault.match.index = std::get<3>(key);
    fault.libraryStatus = 0x80000004;
    injectAtOccurrence(fault, occurrence);
}

} // namespace sweep
