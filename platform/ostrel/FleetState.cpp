#include "platform/ostrel/FleetState.h"

#include "platform/ostrel/FirmwareImage.h"
#include "platform/ostrel/FleetNode.h"

#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace OstrelSim::FleetState {
namespace {

Device &named(const Fleet &fleet, const FleetNode &node, const std::string &name)
{
    Device *device = fleet.byName(name);
    if (device == nullptr)
        node.fail("no device " + name + " in the fleet");
    return *device;
}

} // namespace

nlohmann::ordered_json describe(const Fleet &fleet)
{
    nlohmann::ordered_json state = {{"sepFirmware", nlohmann::ordered_json::object()},
                                    {"detached", nlohmann::ordered_json::array()}};
    for (const auto &device : fleet.devices()) {
        if (device->firmware)
            state["sepFirmware"][device->name] = device->firmware->revision();
        if (!device->present)
            state["detached"].push_back(device->name);
    }
    return state;
}

void save(const Fleet &fleet, const std::string &path)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << describe(fleet).dump(2) << '\n';
    if (!file.flush())
        throw FleetError(path + ": cannot be written");
}

void load(Fleet &fleet, const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw FleetError(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    try {
        nlohmann::json state = nlohmann::json::parse(text.str(), nullptr, false);
        if (state.is_discarded())
            throw FleetError("not JSON");
        FleetNode root(state, "");
        root.allowOnly({"sepFirmware", "detached"});
        // Everything is checked before anything changes.
        std::vector<std::pair<SepFirmware *, std::string>> revisions;
        if (root.has("sepFirmware")) {
            if (!state["sepFirmware"].is_object())
                root.at("sepFirmware").fail("expected an object");
            for (const auto &[name, revision] : state["sepFirmware"].items()) {
                FleetNode node(revision, "sepFirmware." + name);
                Device &sep = named(fleet, node, name);
                if (!sep.firmware)
                    node.fail(name + " is no SEP");
                revisions.emplace_back(sep.firmware.get(), node.text(FirmwareImage::kMaxRevision));
            }
        }
        std::set<Device *> detached;
        for (const FleetNode &node : root.list("detached")) {
            detached.insert(&named(fleet, node, node.text(64)));
        }
        for (auto &[firmware, revision] : revisions)
            firmware->setRevision(revision);
        for (const auto &device : fleet.devices())
            device->present = !detached.contains(device.get());
    } catch (const FleetError &error) {
        throw FleetError(path + ": " + error.what());
    }
}

} // namespace OstrelSim::FleetState
