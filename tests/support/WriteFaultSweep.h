#pragma once

// The single-fault sweeps of a write operation: one fault at each library request of a fault-free
// run (a spread of them with KIVA_SWEEP_SPREAD=1), and then the tree as the operation left it, when
// it did not answer success, against the tree that a fresh discovery finds and, when it only read,
// against the tree it found (a fresh discovery keeps an array only the tree knows, so it
// alone would not see a planned array left holding drives); the sweep of answers
// also holds a success to the fault-free run's outcome. Both also fail each of the library's other
// calls (object information, enumeration, open, readiness), one at a time, in the discovery that
// the write plans from and in the write itself, and each control request of that discovery in one
// of the three ways by turns, so that the write plans from a tree that a failed read left.
// Attributes that the scene sets by hand, which a discovery reads otherwise, are not compared.
// Header-only.

#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/RefusedRequestDevice.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sweep {

// The three ways a request fails, taken by turns along a sweep's indexes.
inline FaultKind kindByTurns(std::size_t index)
{
    constexpr FaultKind kinds[] = {FaultKind::LibraryError, FaultKind::CheckCondition, FaultKind::CommandStatus};
    return kinds[index % 3];
}

struct WriteCase {
    const char *name;
    // Builds the scene afresh: fleet, discovery, tree.
    std::function<void()> scene;
    std::function<Core::OperationReturn()> perform;
    // What the operation leaves on the machine that no discovery reads (a reset, paused background
    // activity), as text; none where the tree shows all of it.
    std::function<std::string()> machine = {};
};

using Snapshot = std::map<std::string, std::string>;

inline void take(const Core::DevicePtr &device, const std::string &path, Snapshot &snapshot)
{
    const std::string at = path + "/" + device->GetUniqueId().c_str();
    for (auto it = device->BeginAttributes(); it != device->EndAttributes(); ++it)
        snapshot[at + " " + it->first.c_str()] = it->second.toString().c_str();
    for (auto child = device->BeginChildren(); child != device->EndChildren(); ++child)
        take(*child, at, snapshot);
}

// Every public attribute of every device below the root, by the device's path of unique ids.
inline Snapshot snapshot()
{
    Snapshot taken;
    take(Core::DeviceFactory().GetRoot(), "", taken);
    return taken;
}

inline std::string attributeNameOf(const std::string &key)
{
    return key.substr(key.rfind(' ') + 1);
}

// The entries in which two snapshots differ, as "key: first | second", but for the attributes named.
inline std::vector<std::string> differences(const Snapshot &first, const Snapshot &second,
                                            const std::set<std::string> &ignored)
{
    std::set<std::string> keys;
    for (const auto &[key, value] : first)
        keys.insert(key);
    for (const auto &[key, value] : second)
        keys.insert(key);
    std::vector<std::string> found;
    for (const std::string &key : keys) {
        const auto a = first.find(key);
        const auto b = second.find(key);
        const std::string left = a == first.end() ? "(absent)" : a->second;
        const std::string right = b == second.end() ? "(absent)" : b->second;
        if (left != right && ignored.count(attributeNameOf(key)) == 0)
            found.push_back(key + ": " + left + " | " + right);
    }
    return found;
}

// The attributes that the scene sets by hand, which a discovery reads otherwise.
inline std::set<std::string> handSetNames(const WriteCase &c, const std::function<void()> &rediscover)
{
    c.scene();
    const Snapshot set = snapshot();
    rediscover();
    const Snapshot read = snapshot();
    std::set<std::string> names;
    for (const auto &[key, value] : set) {
        const auto found = read.find(key);
        if (found == read.end() || found->second != value)
            names.insert(attributeNameOf(key));
    }
    return names;
}

// After an answer other than success the tree as the operation left it is what a fresh discovery
// finds, but for the attributes named.
inline void expectTreeAsDiscovered(const std::function<void()> &rediscover, const std::set<std::string> &handSet)
{
    const Snapshot after = snapshot();
    rediscover();
    EXPECT_EQ(differences(after, snapshot(), handSet), std::vector<std::string>{});
}

// After an answer other than success on a tree that may lack what a failed library read hid: either
// the tree is what a fresh discovery finds, or the write changed nothing on the controller and left
// the tree as it found it (`before`); `whole` is what a fresh discovery finds of the untouched scene.
inline void expectTreeAsDiscoveredOrUntouched(const Snapshot &before, const Snapshot &whole,
                                              const std::function<void()> &rediscover,
                                              const std::set<std::string> &handSet)
{
    const Snapshot after = snapshot();
    rediscover();
    const Snapshot fresh = snapshot();
    if (differences(after, before, {}).empty() && differences(fresh, whole, handSet).empty())
        return;
    EXPECT_EQ(differences(after, fresh, handSet), std::vector<std::string>{});
}

inline const char *callName(OstrelSim::Function function)
{
    switch (function) {
    case OstrelSim::Function::InitStatus:
        return "readiness";
    case OstrelSim::Function::OpenObject:
        return "open";
    case OstrelSim::Function::EnumObject:
        return "enumeration";
    default:
        return "object information";
    }
}

inline std::string describe(const std::vector<CallKey> &calls, std::size_t index)
{
    const CallKey &call = calls[index];
    return std::string(callName(std::get<0>(call))) + " " + std::to_string(std::get<2>(call)) + " of '" +
           std::get<1>(call) + "' (call " + std::to_string(index) + ")";
}

// What a run without faults leaves: the machine as text and the tree that a fresh discovery then
// finds, but for what differs between two such runs (a new drive's identifier, made from its
// handle) and what the scene sets by hand; and what the run asked of the library: its control
// requests, and the library's other calls of the scene's discovery and of the write.
struct FaultFreeRun {
    std::string machine;
    Snapshot tree;
    std::set<std::string> varying;
    std::vector<RequestKey> requests;
    // Every record the write sent, whole.
    std::vector<std::string> records;
    std::vector<RequestKey> discoveryRequests;
    std::vector<CallKey> discoveryCalls;
    std::vector<CallKey> writeCalls;
};

// A record that a controller took (a logical drive's configuration 0x51, a change of the
// controller's 0x54, a reordering of its logical drives, its settings): the device, the opcode and
// every byte of its data. Empty for any other request.
inline std::string recordTaken(const OstrelSim::LogEntry &entry)
{
    constexpr uint32_t kDataIn = 1;
    if (entry.function != OstrelSim::Function::ControlObject || entry.code != OSTREL_CONTROL_BMIC ||
        entry.direction == kDataIn || entry.result != OSTREL_STATUS_SUCCESS)
        return {};
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState(entry.device);
    if (!state || !state->lastDataOut.contains(entry.opcode))
        return {};
    std::string record = entry.device + " " + std::to_string(entry.opcode) + ":";
    for (const uint8_t byte : state->lastDataOut.at(entry.opcode)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte);
        record += hex;
    }
    return record;
}

// A request that carries data to a device, or a BMIC request without data (a bypass of a volume's
// state): the device may have carried it out whatever status it answers.
inline bool changesTheDevice(const OstrelSim::LogEntry &entry)
{
    return entry.direction == OSTREL_DIRECTION_OUT || entry.direction == OSTREL_DIRECTION_CONTROLLER_OUT ||
           (entry.code == OSTREL_CONTROL_BMIC &&
            (entry.direction == OSTREL_DIRECTION_NONE || entry.direction == OSTREL_DIRECTION_CONTROLLER_NONE));
}

// What a write answered, and the records it sent, in order.
struct Performed {
    bool succeeded = false;
    std::vector<std::string> records;
    Core::OperationReturn result = Core::OperationReturn();
    // No request that changes a device (a record, a host's mode, a bypass) was taken: what a reading
    // of the tree sends without data aside, the write only read.
    bool onlyRead = true;
};

inline Performed performRecording(const WriteCase &c)
{
    Performed performed;
    OstrelSim::setRequestTap([&performed](const OstrelSim::LogEntry &entry) {
        std::string record = recordTaken(entry);
        if (!record.empty())
            performed.records.push_back(std::move(record));
        if (entry.function == OstrelSim::Function::ControlObject && changesTheDevice(entry) &&
            entry.result == OSTREL_STATUS_SUCCESS)
            performed.onlyRead = false;
    });
    performed.result = c.perform();
    performed.succeeded = performed.result.IsSuccess();
    OstrelSim::setRequestTap({});
    return performed;
}

// After an answer other than success the tree is what a fresh discovery finds, but for the
// attributes named; a write that only read also left it as it found it (`before`), for it changed
// nothing on a device: no array it planned is left holding drives.
inline void expectTreeAfterFailure(const Performed &performed, const Snapshot &before,
                                   const std::function<void()> &rediscover, const std::set<std::string> &handSet)
{
    if (performed.onlyRead)
        EXPECT_EQ(differences(snapshot(), before, handSet), std::vector<std::string>{}) << "only read";
    expectTreeAsDiscovered(rediscover, handSet);
}

inline std::string machineOf(const WriteCase &c)
{
    return c.machine ? c.machine() : std::string();
}

// The library's calls of the scene's discovery, from the load of its fleet on, which the scene's own
// fresh start of the request log does not hide.
inline std::vector<OstrelSim::LogEntry> sceneCalls(const WriteCase &c)
{
    std::vector<OstrelSim::LogEntry> calls;
    DiscoveryScene::afterNextLoad(
        [&calls] { OstrelSim::setRequestTap([&calls](const OstrelSim::LogEntry &entry) { calls.push_back(entry); }); });
    c.scene();
    OstrelSim::setRequestTap({});
    return calls;
}

inline void runWithoutFaults(const WriteCase &c, const std::function<void()> &rediscover,
                             const std::set<std::string> &handSet, FaultFreeRun &run)
{
    run.varying = handSet;
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<OstrelSim::LogEntry> discovery = sceneCalls(c);
        run.discoveryRequests = controlRequests(discovery);
        run.discoveryCalls = libraryCalls(discovery);
        OstrelSim::clearRequestLog();
        const Performed performed = performRecording(c);
        ASSERT_TRUE(performed.succeeded) << c.name;
        if (pass == 1)
            EXPECT_EQ(performed.records, run.records) << c.name << ": two runs without faults send other records";
        run.records = performed.records;
        run.requests = controlRequests();
        run.writeCalls = libraryCalls();
        run.machine = machineOf(c);
        rediscover();
        const Snapshot outcome = snapshot();
        if (pass == 0) {
            run.tree = outcome;
            continue;
        }
        for (const std::string &difference : differences(run.tree, outcome, {}))
            run.varying.insert(attributeNameOf(difference.substr(0, difference.find(": "))));
    }
}

inline std::string textOf(const Core::OperationReturn &result, const char *name)
{
    return result.HasAttribute(name) ? result.GetAttribute(name).c_str() : "";
}

// An answer that names a refused request names the one refused (the occurrence-th of its key in the
// write's log) and the device whose read it was, not the device it went through. Taken before the
// tree is read again.
inline void expectRefusalNamesItsDevice(const Core::OperationReturn &result, const RequestKey &refused,
                                        uint32_t occurrence)
{
    const std::string read = textOf(result, ATTR_NAME_REFUSED_READ);
    if (read.rfind("BMIC ", 0) != 0)
        return;
    char opcode[16];
    std::snprintf(opcode, sizeof opcode, "BMIC 0x%02X ", unsigned{std::get<2>(refused)});
    EXPECT_EQ(read.rfind(opcode, 0), 0u) << "names another read than the one refused: " << read;
    const std::optional<OstrelSim::LogEntry> entry =
        bmicRequestAt(OstrelSim::requestLog(), std::get<0>(refused), std::get<2>(refused), occurrence);
    if (!entry)
        return;
    const std::vector<std::string> names = namesOfRefused(*entry);
    const std::string device = textOf(result, ATTR_NAME_REFUSED_DEVICE);
    EXPECT_NE(std::find(names.begin(), names.end(), device), names.end())
        << "the refusal names " << device << ", not the device whose read it was";
}

// A success leaves the machine as the run without faults left it.
inline void expectAsWithoutFaults(const WriteCase &c, const FaultFreeRun &run, const std::function<void()> &rediscover)
{
    EXPECT_EQ(machineOf(c), run.machine) << "answered success";
    rediscover();
    EXPECT_EQ(differences(snapshot(), run.tree, run.varying), std::vector<std::string>{}) << "answered success";
}

// What a fresh discovery finds of the scene before the write.
inline Snapshot wholeScene(const WriteCase &c, const std::function<void()> &rediscover)
{
    c.scene();
    rediscover();
    return snapshot();
}

// The calls to fail in a write: each distinct call at its first occurrence, where the write plans
// from what it reads, and at its last, where it leaves the tree to its caller. A write that reads
// its controller again after each step repeats the same calls many times over.
template <class Key>
std::vector<std::size_t> firstAndLastOfEach(const std::vector<Key> &calls)
{
    std::map<Key, std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        const auto [span, added] = spans.try_emplace(calls[index], index, index);
        span->second.second = index;
    }
    std::set<std::size_t> chosen;
    for (const auto &[call, span] : spans) {
        chosen.insert(span.first);
        chosen.insert(span.second);
    }
    return {chosen.begin(), chosen.end()};
}

// The arrays the snapshot shows without a logical drive, by path: those that only the tree knows.
inline std::set<std::string> treeOnlyArrays(const Snapshot &taken)
{
    std::set<std::string> arrays;
    std::set<std::string> holding;
    for (const auto &[key, value] : taken) {
        if (attributeNameOf(key) != ATTR_NAME_TYPE)
            continue;
        const std::string path = key.substr(0, key.rfind(' '));
        if (value == ATTR_VALUE_TYPE_ARRAY)
            arrays.insert(path);
        else if (value == ATTR_VALUE_TYPE_LOGICAL_DRIVE)
            holding.insert(path.substr(0, path.rfind('/')));
    }
    std::erase_if(arrays, [&holding](const std::string &array) { return holding.contains(array); });
    return arrays;
}

// What a write planned from a tree that a failed read may have left is judged by: the tree as the
// write found it, what a fresh discovery finds of the untouched scene, how to discover afresh, and
// what the scene sets by hand.
struct PlannedFrom {
    const Snapshot &before;
    const Snapshot &whole;
    const std::function<void()> &rediscover;
    const std::set<std::string> &handSet;
};

// A success also sent the very records that the run without faults sent, and left the machine as
// it left it; any other answer the tree as a fresh discovery finds it, or, where the write changed
// nothing, as the write found it.
inline void judgeAfterPlanningFault(const WriteCase &c, const FaultFreeRun &run, const Performed &performed,
                                    const PlannedFrom &planned)
{
    if (!performed.succeeded) {
        if (performed.onlyRead) {
            std::set<std::string> left = treeOnlyArrays(snapshot());
            std::erase_if(left, [&](const std::string &array) { return treeOnlyArrays(planned.before).contains(array); });
            EXPECT_EQ(left, std::set<std::string>{}) << "only read, and left these arrays planned";
        }
        expectTreeAsDiscoveredOrUntouched(planned.before, planned.whole, planned.rediscover, planned.handSet);
        return;
    }
    EXPECT_EQ(performed.records, run.records) << "answered success";
    expectAsWithoutFaults(c, run, planned.rediscover);
}

// One failed library call or control request at a time: each call of the scene's discovery and each
// of its control requests in one of the three ways (at that discovery only, so that the write plans
// from a tree that may lack what the call would have shown, or show what a failed read left), then
// the calls of the write itself (firstAndLastOfEach). A success must leave the machine as the run
// without faults left it; any other answer the tree as a fresh discovery finds it, or, where the
// write changed nothing, as the write found it. A discovery fault that leaves the same tree as an
// earlier one (most leave the whole tree, or lack the same device) plans the same write: the write
// runs once per tree.
inline void sweepLibraryCalls(const WriteCase &c, const std::function<void()> &rediscover,
                              const std::set<std::string> &handSet, const FaultFreeRun &run, std::size_t spread)
{
    const Snapshot whole = wholeScene(c, rediscover);
    const auto judge = [&](const Performed &performed, const Snapshot &before) {
        judgeAfterPlanningFault(c, run, performed, {before, whole, rediscover, handSet});
    };
    std::set<Snapshot> planned;
    const auto planAfter = [&](const std::function<void()> &fault) {
        DiscoveryScene::afterNextLoad(fault);
        c.scene();
        OstrelSim::clearFaults();
        const Snapshot before = snapshot();
        if (planned.insert(before).second)
            judge(performRecording(c), before);
    };
    // A read that fails leaves the same tree in each of the three ways, so each request of the
    // discovery fails in one of them, by turns: three discoveries per request would cost the most of
    // the whole test run.
    const std::vector<RequestKey> &requests = run.discoveryRequests;
    for (std::size_t index : indexesToSweep(requests.size(), spread)) {
        const RequestKey request = requests[index];
        const uint32_t occurrence = occurrenceOf(requests, index);
        const FaultKind kind = kindByTurns(index);
        SCOPED_TRACE(std::string(c.name) + ", " + kindName(kind) + " at request " + std::to_string(index) +
                     " (opcode " + std::to_string(std::get<2>(request)) + " to '" + std::get<0>(request) +
                     "') in the discovery");
        planAfter([request, occurrence, kind] { injectAt(request, occurrence, kind); });
    }
    const std::vector<CallKey> &discovery = run.discoveryCalls;
    for (std::size_t index : indexesToSweep(discovery.size(), spread)) {
        SCOPED_TRACE(std::string(c.name) + ", failed " + describe(discovery, index) + " in the discovery");
        const CallKey call = discovery[index];
        const uint32_t occurrence = occurrenceOf(discovery, index);
        planAfter([call, occurrence] { failLibraryCallAt(call, occurrence); });
    }
    const std::vector<CallKey> &write = run.writeCalls;
    const std::vector<std::size_t> chosen = firstAndLastOfEach(write);
    for (std::size_t pick : indexesToSweep(chosen.size(), spread)) {
        const std::size_t index = chosen[pick];
        SCOPED_TRACE(std::string(c.name) + ", failed " + describe(write, index) + " in the write");
        c.scene();
        const Snapshot before = snapshot();
        failLibraryCallAt(write[index], occurrenceOf(write, index));
        const Performed performed = performRecording(c);
        OstrelSim::clearFaults();
        judge(performed, before);
    }
}

inline void sweepWrite(const WriteCase &c, const std::function<void()> &rediscover, std::size_t spread = 8)
{
    const std::set<std::string> handSet = handSetNames(c, rediscover);
    FaultFreeRun run;
    ASSERT_NO_FATAL_FAILURE(runWithoutFaults(c, rediscover, handSet, run));
    const std::vector<RequestKey> &requests = run.requests;
    for (std::size_t index : indexesToSweep(requests.size(), spread)) {
        const FaultKind kind = index % 2 == 0 ? FaultKind::LibraryError : FaultKind::CommandStatus;
        SCOPED_TRACE(std::string(c.name) + ", " + kindName(kind) + " at request " + std::to_string(index));
        c.scene();
        const Snapshot before = snapshot();
        OstrelSim::clearRequestLog();
        injectAt(requests[index], occurrenceOf(requests, index), kind);
        const Performed performed = performRecording(c);
        OstrelSim::clearFaults();
        expectRefusalNamesItsDevice(performed.result, requests[index], occurrenceOf(requests, index));
        // After success the caller reads the tree again, as it always has.
        if (!performed.succeeded)
            expectTreeAfterFailure(performed, before, rediscover, handSet);
    }
    sweepLibraryCalls(c, rediscover, handSet, run, spread);
}

// The sweep of what a write operation answers: one fault at each request of a fault-free run, a
// library refusal, CHECK CONDITION with sense 4/0x44 and a failing command status by turns. A
// success must leave the machine as the fault-free run left it: a fresh discovery finds the same
// tree, and what no discovery reads is the same. Any other answer must leave the tree as a fresh
// discovery finds it.
// `only` keeps the sweep to the requests it accepts (a spread is taken over them alone), and leaves
// the library's other calls to the case's whole sweep.
inline void sweepAnswers(const WriteCase &c, const std::function<void()> &rediscover, std::size_t spread = 6,
                         const std::function<bool(const RequestKey &)> &only = {})
{
    const std::set<std::string> handSet = handSetNames(c, rediscover);
    FaultFreeRun run;
    ASSERT_NO_FATAL_FAILURE(runWithoutFaults(c, rediscover, handSet, run));
    const std::vector<RequestKey> &requests = run.requests;
    std::vector<std::size_t> candidates;
    for (std::size_t index = 0; index < requests.size(); ++index)
        if (!only || only(requests[index]))
            candidates.push_back(index);
    for (std::size_t pick : indexesToSweep(candidates.size(), spread)) {
        const std::size_t index = candidates[pick];
        const FaultKind kind = kindByTurns(index);
        SCOPED_TRACE(std::string(c.name) + ", " + kindName(kind) + " at request " + std::to_string(index) +
                     " (opcode " + std::to_string(std::get<2>(requests[index])) + ")");
        c.scene();
        const Snapshot before = snapshot();
        OstrelSim::clearRequestLog();
        injectAt(requests[index], occurrenceOf(requests, index), kind);
        const Performed performed = performRecording(c);
        OstrelSim::clearFaults();
        expectRefusalNamesItsDevice(performed.result, requests[index], occurrenceOf(requests, index));
        if (!performed.succeeded) {
            expectTreeAfterFailure(performed, before, rediscover, handSet);
            continue;
        }
        expectAsWithoutFaults(c, run, rediscover);
    }
    if (!only)
        sweepLibraryCalls(c, rediscover, handSet, run, spread);
}

// The faults of the discovery that the write plans from, and of the library's calls in the write,
// without the write's own requests: for a scene on which another sweep already fails each of those.
inline void sweepPlanning(const WriteCase &c, const std::function<void()> &rediscover, std::size_t spread = 6)
{
    const std::set<std::string> handSet = handSetNames(c, rediscover);
    FaultFreeRun run;
    ASSERT_NO_FATAL_FAILURE(runWithoutFaults(c, rediscover, handSet, run));
    sweepLibraryCalls(c, rediscover, handSet, run, spread);
}

// A control request of the discovery that fails in one of the three ways.
struct DiscoveryFault {
    RequestKey request;
    uint32_t occurrence;
    FaultKind kind;
};

inline void discoverWith(const WriteCase &c, const DiscoveryFault &fault)
{
    DiscoveryScene::afterNextLoad([fault] { injectAt(fault.request, fault.occurrence, fault.kind); });
    c.scene();
    OstrelSim::clearFaults();
}

// This process's share of the discovery's failed requests, each in one of the three ways by turns,
// but only the first of those that leave the same tree, and none that leaves the whole tree (whose
// write the single-fault sweeps fail at each request).
inline std::vector<DiscoveryFault> faultsOfTreesOfTheirOwn(const WriteCase &c, const FaultFreeRun &run,
                                                           std::size_t spread)
{
    c.scene();
    std::set<Snapshot> seen{snapshot()};
    std::vector<DiscoveryFault> found;
    const std::vector<RequestKey> &requests = run.discoveryRequests;
    for (std::size_t index : indexesToSweep(requests.size(), spread)) {
        const DiscoveryFault fault{requests[index], occurrenceOf(requests, index), kindByTurns(index)};
        discoverWith(c, fault);
        if (seen.insert(snapshot()).second)
            found.push_back(fault);
    }
    return found;
}

// The records but the blocks written (0x30): a new logical drive's signature is stamped, and a
// deleted one's spoiled, only where a read of the block answered, and a write goes on without it.
inline std::vector<std::string> recordsButBlockWrites(const std::vector<std::string> &records)
{
    constexpr char kWriteBlock[] = "48:";
    std::vector<std::string> kept;
    for (const std::string &record : records)
        if (record.compare(record.find(' ') + 1, sizeof kWriteBlock - 1, kWriteBlock) != 0)
            kept.push_back(record);
    return kept;
}

// After two faults the write may have read some of the tree again before it stopped: a failure that
// sent nothing leaves the controller as it was, and one that sent records the tree as a fresh
// discovery finds it. A success sent the records of the run without faults on the whole tree, but
// for the blocks it wrote.
inline void judgeAfterTwoFaults(const WriteCase &c, const FaultFreeRun &run, const Performed &performed,
                                const Snapshot &whole, const std::function<void()> &rediscover,
                                const std::set<std::string> &handSet)
{
    if (performed.succeeded) {
        EXPECT_EQ(recordsButBlockWrites(performed.records), recordsButBlockWrites(run.records)) << "answered success";
        expectAsWithoutFaults(c, run, rediscover);
        return;
    }
    if (!performed.records.empty()) {
        expectTreeAsDiscovered(rediscover, handSet);
        return;
    }
    rediscover();
    EXPECT_EQ(differences(snapshot(), whole, handSet), std::vector<std::string>{}) << "sent nothing";
}

// Two faults: one request of the discovery fails, and then a request of the write planned from the
// tree it left, in one of the three ways by turns: each distinct request at its first occurrence and
// at its last (firstAndLastOfEach), since every pair would cost as much as the rest of the sweeps.
// Where a discovery leaves many trees of their own and the write sends many distinct requests, the
// write runs after every `treeStep`-th of those trees only.
inline void sweepDiscoveryThenWrite(const WriteCase &c, const std::function<void()> &rediscover, std::size_t spread = 6,
                                    std::size_t treeStep = 1)
{
    const std::set<std::string> handSet = handSetNames(c, rediscover);
    FaultFreeRun run;
    ASSERT_NO_FATAL_FAILURE(runWithoutFaults(c, rediscover, handSet, run));
    const Snapshot whole = wholeScene(c, rediscover);
    const std::vector<DiscoveryFault> faults = faultsOfTreesOfTheirOwn(c, run, spread);
    for (std::size_t tree = 0; tree < faults.size(); tree += treeStep) {
        const DiscoveryFault &fault = faults[tree];
        discoverWith(c, fault);
        OstrelSim::clearRequestLog();
        c.perform();
        const std::vector<RequestKey> requests = controlRequests();
        for (std::size_t index : firstAndLastOfEach(requests)) {
            const FaultKind kind = kindByTurns(index);
            SCOPED_TRACE(std::string(c.name) + ": " + kindName(fault.kind) + " at opcode " +
                         std::to_string(std::get<2>(fault.request)) + " to '" + std::get<0>(fault.request) +
                         "' (occurrence " + std::to_string(fault.occurrence) + ") in the discovery, then " +
                         kindName(kind) + " at request " + std::to_string(index) + " (opcode " +
                         std::to_string(std::get<2>(requests[index])) + ") of the write");
            discoverWith(c, fault);
            OstrelSim::clearRequestLog();
            injectAt(requests[index], occurrenceOf(requests, index), kind);
            const Performed performed = performRecording(c);
            OstrelSim::clearFaults();
            expectRefusalNamesItsDevice(performed.result, requests[index], occurrenceOf(requests, index));
            judgeAfterTwoFaults(c, run, performed, whole, rediscover, handSet);
        }
    }
}

} // namespace sweep
