#pragma once

// The single-fault sweep of a write operation: one fault at a spread of the library requests of a
// fault-free run (a library refusal or a failing command status, by turns), and then the tree as
// the operation left it, when it did not answer success, against the tree that a fresh discovery
// finds. Attributes that the scene sets by hand, which a discovery reads otherwise, are not
// compared. Header-only.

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
        if (succeeded)
            continue;
        const Snapshot after = snapshot();
        rediscover();
        EXPECT_EQ(differences(after, snapshot(), handSet), std::vector<std::string>{});
    }
}

} // namespace sweep
