/*
 * Saves settings changed at run time as JSON and restores them into a fleet. describe walks the
 * devices and writes only what carries a changed mark, so an untouched fleet adds no keys. prepare
 * works in two steps: it checks the entries and collects one Change for each, and only the
 * function it returns touches the devices. Restoring sets the changed mark again, so the next
 * describe saves the setting too. Each setting is read and written under the lock that guards it,
 * either the device's own mutex or its controller's.
 */
#include "platform/ostrel/SettingsState.h"

#include <nlohmann/json.hpp>

#include <array>
#include <mutex>
#include <utility>

namespace OstrelSim::SettingsState {
namespace {

constexpr char kConfigurationModes[] = "sepConfigurationModes";
constexpr char kEnclosureSerialNumbers[] = "enclosureSerialNumbers";
constexpr char kTZRVModes[] = "tzrvModes";
constexpr char kEraseWords[] = "eraseWords";
constexpr uint8_t kTape = 1;
constexpr uint8_t kCdDvd = 5;
// Has to agree with the SEP's write command, which accepts 8 modes, 0 to 7.
constexpr int64_t kHighestMode = 7;

using Change = std::function<void()>;

Device &named(const Fleet &fleet, const FleetNode &node, const std::string &name)
{
    Device *device = fleet.byName(name);
    // fail must not return, since the pointer is dereferenced right after it.
    if (device == nullptr)
        node.fail("no device " + name + " in the fleet");
    return *device;
}

// The members of an object-valued key, each with its node.
template <class Each>
void forEachMember(const FleetNode &root, const nlohmann::json &state, const char *key, Each each)
{
    // An absent key means nothing to restore. The test also guards state[key], which may not be
    // used on a const object that lacks the key; root therefore has to be the node of state
    // itself.
    if (!root.has(key))
        return;
    if (!state[key].is_object())
        root.at(key).fail("expected an object");
    // The node is named by its path, for example tzrvModes.tape1.
    for (const auto &[name, value] : state[key].items())
        each(name, FleetNode(value, std::string(key) + "." + name));
}

// Takes no lock itself: describe holds the device's mutex around it, while the other describe
// functions lock on their own.
void describeConfigurationModes(const Device &device, nlohmann::ordered_json &state)
{
    const TargetModel &sep = *device.target;
    if (!sep.configurationModesChanged || !sep.configurationModes)
        return;
    state[kConfigurationModes][device.name] = {{"nvram", (*sep.configurationModes)[0]},
                                               {"current", (*sep.configurationModes)[1]}};
}

Change configurationModes(Device &sep, const FleetNode &node)
{
    node.allowOnly({"nvram", "current"});
    if (!sep.target || !sep.target->configurationModes)
        node.fail(sep.name + " is no SEP with configuration modes");
    const std::array<uint8_t, 2> modes{static_cast<uint8_t>(node.integer("nvram", 0, kHighestMode, 0)),
                                       static_cast<uint8_t>(node.integer("current", 0, kHighestMode, 0))};
    // The modes are checked beforehand and copied into the closure, but the device is held by
    // reference: the fleet must outlive the function that prepare returns.
    return [&sep, modes] {
        std::lock_guard lock(sep.mutex);
        sep.target->configurationModes = modes;
        sep.target->configurationModesChanged = true;
    };
}

// An enclosure's chassis block belongs to the controller that reaches it, and so does its lock.
void describeSerialNumber(Device &device, nlohmann::ordered_json &state)
{
    std::lock_guard lock(device.controllerLock());
    if (device.enclosure->chassis.written)
        state[kEnclosureSerialNumbers][device.name] = device.enclosure->chassis.serialNumber();
}

Change serialNumber(Device &enclosure, const FleetNode &node)
{
    if (!enclosure.enclosure)
        node.fail(enclosure.name + " is no enclosure");
    const std::string serial = node.text(ChassisBlock::kSerialLength);
    return [&enclosure, serial] {
        std::lock_guard lock(enclosure.controllerLock());
        EnclosureModel &model = *enclosure.enclosure;
        // The serial number is kept in two places, and both are set so that the chassis block and
        // the model agree.
        model.chassis.setSerialNumber(serial);
        model.chassis.written = true;
        model.serialNumber = serial;
    };
}

// A tape's peripheral type is answered by its controller's 0x92 as well as changed by its own
// MODE SELECT: the controller's lock guards it.
void describeTZRVMode(Device &device, nlohmann::ordered_json &state)
{
    if (device.kind != DeviceKind::TapeDrive)
        return;
    std::lock_guard lock(device.controllerLock());
    // Saved as a flag: true for type 5, false for anything else; tzrvMode turns it back into 5 or
    // 1.
    if (device.target->peripheralTypeChanged)
        state[kTZRVModes][device.name] = device.target->peripheralType == kCdDvd;
}

Change tzrvMode(Device &tape, const FleetNode &node)
{
    if (tape.kind != DeviceKind::TapeDrive)
        node.fail(tape.name + " is no tape drive");
    const uint8_t type = node.flag() ? kCdDvd : kTape;
    return [&tape, type] {
        std::lock_guard lock(tape.controllerLock());
        tape.target->peripheralType = type;
        tape.target->peripheralTypeChanged = true;
    };
}

// A drive's erase word belongs to its controller's commands, and so does its lock.
void describeEraseWord(Device &device, nlohmann::ordered_json &state)
{
    if (device.kind != DeviceKind::PhysicalDrive)
        return;
    std::lock_guard lock(device.controllerLock());
    if (device.target->details.eraseWordChanged)
        state[kEraseWords][device.name] = device.target->details.eraseWord;
}

Change eraseWord(Device &drive, const FleetNode &node)
{
    if (drive.kind != DeviceKind::PhysicalDrive)
        node.fail(drive.name + " is no physical drive");
    // The range check makes the cast lossless.
    const auto word = static_cast<uint16_t>(node.integer(0, UINT16_MAX));
    return [&drive, word] {
        std::lock_guard lock(drive.controllerLock());
        drive.target->details.eraseWord = word;
        drive.target->details.eraseWordChanged = true;
    };
}

} // namespace

const std::vector<const char *> &keys()
{
    // The keys that describe writes and prepare reads; a new setting has to appear in all three.
    static const std::vector<const char *> all{kConfigurationModes, kEnclosureSerialNumbers, kTZRVModes, kEraseWords};
    return all;
}

void describe(const Fleet &fleet, nlohmann::ordered_json &state)
{
    for (const auto &device : fleet.devices()) {
        if (device->enclosure)
            describeSerialNumber(*device, state);
        // The functions below dereference target, so devices without one stop here.
        if (!device->target)
            continue;
        describeEraseWord(*device, state);
        describeTZRVMode(*device, state);
        // Taken after the calls above have released the controller's lock, so the two are not held
        // together here.
        std::lock_guard lock(device->mutex);
        describeConfigurationModes(*device, state);
    }
}

std::function<void()> prepare(const Fleet &fleet, const FleetNode &root, const nlohmann::json &state)
{
    // The entries are only checked and collected here, so a failure in one of them leaves before a
    // single device is changed.
    std::vector<Change> changes;
    forEachMember(root, state, kConfigurationModes, [&](const std::string &name, const FleetNode &node) {
        changes.push_back(configurationModes(named(fleet, node, name), node));
    });
    forEachMember(root, state, kEnclosureSerialNumbers, [&](const std::string &name, const FleetNode &node) {
        changes.push_back(serialNumber(named(fleet, node, name), node));
    });
    forEachMember(root, state, kTZRVModes, [&](const std::string &name, const FleetNode &node) {
        changes.push_back(tzrvMode(named(fleet, node, name), node));
    });
    forEachMember(root, state, kEraseWords, [&](const std::string &name, const FleetNode &node) {
        changes.push_back(eraseWord(named(fleet, node, name), node));
    });
    return [changes = std::move(changes)] {
        for (const Change &change : changes)
            change();
    };
}

} // namespace OstrelSim::SettingsState
