#pragma once

// The single-fault sweeps of a write operation: one fault at each library request of a fault-free
// run (a spread of them with KIVA_SWEEP_SPREAD=1), and then the tree as the operation left it, when
// it did not answer success, against the tree that a fresh discovery finds; the sweep of answers
// also holds a success to the fault-free run's outcome. Attributes that the scene sets by hand,
// which a discovery reads otherwise, are not compared. Header-only.

#include "tests/support/FaultSweep.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sweep {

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

inline void sweepWrite(const WriteCase &c, const std::function<void()> &rediscover, std::size_t spread = 8)
{
    const std::set<std::string> handSet = handSetNames(c, rediscover);
    c.scene();
    OstrelSim::clearRequestLog();
    ASSERT_TRUE(c.perform().IsSuccess()) << c.name;
    const std::vector<RequestKey> requests = controlRequests();
    for (std::size_t index : indexesToSweep(requests.size(), spread)) {
        const FaultKind kind = index % 2 == 0 ? FaultKind::LibraryError : FaultKind::CommandStatus;
        SCOPED_TRACE(std::string(c.name) + ", " + kindName(kind) + " at request " + std::to_string(index));
        c.scene();
        OstrelSim::clearRequestLog();
        injectAt(requests[index], occurrenceOf(requests, index), kind);
        const bool succeeded = c.perform().IsSuccess();
        OstrelSim::clearFaults();
        // After success the caller reads the tree again, as it always has.
        if (!succeeded)
            expectTreeAsDiscovered(rediscover, handSet);
    }
}

// The sweep of what a write operation answers: one fault at each request of a fault-free run, a
// library refusal, CHECK CONDITION with sense 4/0x44 and a failing command status by turns. A
// success must leave the machine as the fault-free run left it: a fresh discovery finds the same
// tree, and what no discovery reads is the same. Any other answer must leave the tree as a fresh
// discovery finds it.
// `only` keeps the sweep to the requests it accepts (a spread is taken over them alone).
inline void sweepAnswers(const WriteCase &c, const std::function<void()> &rediscover, std::size_t spread = 6,
                         const std::function<bool(const RequestKey &)> &only = {})
{
    const std::set<std::string> handSet = handSetNames(c, rediscover);
    const auto machine = [&c] { return c.machine ? c.machine() : std::string(); };
    // Two runs without faults: what they leave differently (a new drive's identifier, made from its
    // handle) is no part of the outcome.
    std::vector<RequestKey> requests;
    std::string askedMachine;
    Snapshot asked;
    std::set<std::string> varying = handSet;
    for (int run = 0; run < 2; ++run) {
        c.scene();
        OstrelSim::clearRequestLog();
        ASSERT_TRUE(c.perform().IsSuccess()) << c.name;
        requests = controlRequests();
        askedMachine = machine();
        rediscover();
        const Snapshot outcome = snapshot();
        if (run == 0) {
            asked = outcome;
            continue;
        }
        for (const std::string &difference : differences(asked, outcome, {}))
            varying.insert(attributeNameOf(difference.substr(0, difference.find(": "))));
    }
    const FaultKind kinds[] = {FaultKind::LibraryError, FaultKind::CheckCondition, FaultKind::CommandStatus};
    std::vector<std::size_t> candidates;
    for (std::size_t index = 0; index < requests.size(); ++index)
        if (!only || only(requests[index]))
            candidates.push_back(index);
    for (std::size_t pick : indexesToSweep(candidates.size(), spread)) {
        const std::size_t index = candidates[pick];
        const FaultKind kind = kinds[index % 3];
        SCOPED_TRACE(std::string(c.name) + ", " + kindName(kind) + " at request " + std::to_string(index) + " (opcode " +
                     std::to_string(std::get<2>(requests[index])) + ")");
        c.scene();
        OstrelSim::clearRequestLog();
        injectAt(requests[index], occurrenceOf(requests, index), kind);
        const bool succeeded = c.perform().IsSuccess();
        OstrelSim::clearFaults();
        if (!succeeded) {
            expectTreeAsDiscovered(rediscover, handSet);
            continue;
        }
        EXPECT_EQ(machine(), askedMachine) << "answered success";
        rediscover();
        EXPECT_EQ(differences(snapshot(), asked, varying), std::vector<std::string>{}) << "answered success";
    }
}

} // namespace sweep
