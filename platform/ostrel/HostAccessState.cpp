/*
 * Carries host access written by commands into the saved fleet state and back. Loading has two
 * phases: prepare parses and checks every entry without touching a device, and the function it
 * returns applies them all, so a bad entry leaves the fleet as it was.
 */
#include "platform/ostrel/HostAccessState.h"

#include "platform/ostrel/HostAccessRecords.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <utility>
#include <vector>

namespace OstrelSim::HostAccessState {

void describe(const Fleet &fleet, nlohmann::ordered_json &state)
{
    for (const auto &device : fleet.devices()) {
        if (device->kind != DeviceKind::RemoteDevice || !device->controller)
            continue;
        // Held across the check and the copy, so a write cannot change the lists in between.
        std::lock_guard lock(device->mutex);
        const HostAccess &access = device->controller->host.access;
        if (access.changed)
            state[kKey][device->name] = HostAccessRecords::describeChanges(access);
    }
}

std::function<void()> prepare(const Fleet &fleet, const FleetNode &root, const nlohmann::json &state)
{
    std::vector<std::pair<Device *, HostAccess>> changes;
    if (root.has(kKey)) {
        // The const operator[] needs the key to exist, so `root` must wrap the same document as
        // `state`.
        if (!state[kKey].is_object())
            root.at(kKey).fail("expected an object");
        for (const auto &[name, value] : state[kKey].items()) {
            FleetNode node(value, std::string(kKey) + "." + name);
            Device *device = fleet.byName(name);
            if (device == nullptr || device->kind != DeviceKind::RemoteDevice || !device->controller)
                node.fail(name + " is no storage-system controller of the fleet");
            HostAccess access = HostAccessRecords::readObject(node);
            if (node.has("loggedIn"))
                node.at("loggedIn").fail("the hosts logged in are the description's");
            changes.emplace_back(device, std::move(access));
        }
    }
    // Holds plain Device pointers, so it must run while the fleet still exists.
    return [changes = std::move(changes)] {
        for (const auto &[device, saved] : changes) {
            std::lock_guard lock(device->mutex);
            HostAccess &access = device->controller->host.access;
            // Copied member by member to keep the logged-in hosts and the generations of the live
            // controller.
            access.accessControl = saved.accessControl;
            access.acl = saved.acl;
            access.serverNames = saved.serverNames;
            access.hostAttributes = saved.hostAttributes;
            access.lock = saved.lock;
            // Without this the next save would drop what was just loaded.
            access.changed = true;
        }
    };
}

} // namespace OstrelSim::HostAccessState
