/*
 * Models a service manager whose configuration lives in the registry store and whose running
 * states, prepared faults and database lock live in memory. Public calls first return any fault
 * their StandInCall carries, then take the mutex, confirm the service through its registry key,
 * and only then read or change its state. The helpers in the unnamed namespace take no lock and
 * expect the caller to hold it. Registry calls are made with this mutex held, so the lock order is
 * services first, then registry. The control functions set up the states and faults that later
 * calls meet.
 */
#include "platform/services/ServiceManager.h"
#include "platform/services/ServicesControl.h"

#include "foundation/WideText.h"
#include "platform/faults/StandInCall.h"
#include "platform/registry/RegistryStore.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace services {

namespace {

constexpr registry::Root machine = registry::Root::LocalMachine;
constexpr std::u16string_view servicesKey = u"System\\CurrentControlSet\\Services";

// A start or stop that a test prepared: a failure code, or none for a request that never completes.
using Fault = std::optional<std::uint32_t>;

struct Memory {
    std::mutex mutex;
    // A service without an entry counts as Stopped, as after control::reset or in a fresh process
    // that finds service keys on disk.
    std::map<std::u16string, State> states; // by lower-case name
    std::map<std::u16string, Fault> startFaults;
    std::map<std::u16string, Fault> stopFaults;
    bool lockedByUs = false;
    // How many more looks at the lock will find it held by someone else.
    std::uint32_t heldAttempts = 0;
    bool managerFails = false;
    bool lockStatusFails = false;
};

Memory &memory()
{
    static Memory instance;
    return instance;
}

std::u16string lower(std::u16string_view name)
{
    return util::lowerWide(name);
}

std::optional<std::uint32_t> dword(std::u16string_view name, std::u16string_view value);

// The manager knows a service by its type: a key that only holds settings below it (a device's
// parameters written before the service was made) is no service.
bool exists(std::u16string_view name)
{
    // The empty name must be ruled out first: its key path would end in a backslash, which the
    // registry trims, leaving the Services key itself.
    return !name.empty() && dword(name, u"Type").has_value();
}

// A missing key, a missing value and a value that is no four-byte DWORD all give none. Comparisons
// such as == 1u are then simply false.
std::optional<std::uint32_t> dword(std::u16string_view name, std::u16string_view value)
{
    registry::Value stored;
    if (registry::queryValue(machine, serviceKey(name), value, stored) != registry::Success)
        return std::nullopt;
    return registry::dwordOf(stored);
}

// Walks every subkey of the Services key until enumKey fails, comparing without regard to case.
// Keys without a DisplayName are skipped, and an empty name clashes with nothing.
bool displayNameInUse(std::u16string_view displayName)
{
    if (displayName.empty())
        return false;
    std::u16string child;
    for (std::uint32_t index = 0; registry::enumKey(machine, servicesKey, index, child) == registry::Success; ++index) {
        registry::Value value;
        if (registry::queryValue(machine, serviceKey(child), u"DisplayName", value) != registry::Success)
            continue;
        if (util::equalNoCase(registry::stringOf(value), displayName))
            return true;
    }
    return false;
}

State stateOf(const std::u16string &key)
{
    const auto found = memory().states.find(key);
    return found == memory().states.end() ? Stopped : found->second;
}

// A service marked for deletion goes once it has stopped.
void settle(std::u16string_view name)
{
    // Needs both conditions, so it can be called after any change: deleteService uses it for a
    // service already stopped, controlService for one that has just stopped. A StopPending service
    // keeps its key.
    if (stateOf(lower(name)) == Stopped && dword(name, u"DeleteFlag") == 1u)
        registry::deleteTree(machine, serviceKey(name));
}

// Takes the prepared fault of the service, if any: the outer optional says whether one was there.
std::optional<Fault> takeFault(std::map<std::u16string, Fault> &faults, const std::u16string &key)
{
    const auto found = faults.find(key);
    if (found == faults.end())
        return std::nullopt;
    const Fault fault = found->second;
    faults.erase(found);
    return fault;
}

// Another installer's hold on the lock uses up one attempt per look.
bool heldByAnother()
{
    if (memory().heldAttempts == 0)
        return false;
    --memory().heldAttempts;
    return true;
}

} // namespace

std::u16string serviceKey(std::u16string_view name)
{
    return std::u16string(servicesKey) + u"\\" + std::u16string(name);
}

std::uint32_t openManager(std::u16string_view machineName)
{
    const faults::StandInCall call("services.openManager", std::u16string_view(machineName));
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    if (!machineName.empty())
        return BadNetPath;
    return memory().managerFails ? AccessDenied : Success;
}

std::uint32_t lockDatabase()
{
    const faults::StandInCall call("services.lock", std::string_view());
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    // Our own lock is tested first, so a refusal because of it uses up no held attempt. After
    // holdLock(2), two calls answer DatabaseLocked and the third takes the lock.
    if (memory().lockedByUs || heldByAnother())
        return DatabaseLocked;
    memory().lockedByUs = true;
    return Success;
}

void unlockDatabase()
{
    std::lock_guard lock(memory().mutex);
    memory().lockedByUs = false;
}

std::uint32_t queryLockStatus(bool &locked)
{
    const faults::StandInCall call("services.lockStatus", std::string_view());
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    if (memory().lockStatusFails)
        return AccessDenied;
    // heldByAnother comes first here, so each successful query uses up an attempt even while we
    // hold the lock ourselves. After holdLock(2), one query leaves a single refusal for
    // lockDatabase.
    locked = heldByAnother() || memory().lockedByUs;
    return Success;
}

std::uint32_t createService(const ServiceConfig &config)
{
    const faults::StandInCall call("services.create", std::u16string_view(config.name));
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    if (config.name.empty())
        return DoesNotExist;
    // A service marked for deletion but not yet gone still has its Type, so its name stays taken
    // until it stops. All these checks come before the first registry write.
    if (exists(config.name))
        return ServiceExists;
    if (displayNameInUse(config.displayName))
        return DuplicateServiceName;
    const std::u16string key = serviceKey(config.name);
    // The key may already exist with settings below it but no Type; createKey then succeeds and
    // leaves those in place.
    registry::createKey(machine, key, false);
    registry::setValue(machine, key, u"Type", registry::dwordValue(config.type));
    registry::setValue(machine, key, u"Start", registry::dwordValue(config.start));
    registry::setValue(machine, key, u"ErrorControl", registry::dwordValue(config.errorControl));
    registry::setValue(machine, key, u"ImagePath", registry::stringValue(config.imagePath));
    if (!config.displayName.empty())
        registry::setValue(machine, key, u"DisplayName", registry::stringValue(config.displayName));
    if (!config.group.empty())
        registry::setValue(machine, key, u"Group", registry::stringValue(config.group));
    // Overwrites any state left under this name by an earlier service or by control::setState.
    memory().states[lower(config.name)] = Stopped;
    return Success;
}

std::uint32_t openService(std::u16string_view name)
{
    const faults::StandInCall call("services.open", std::u16string_view(name));
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    return exists(name) ? Success : DoesNotExist;
}

std::uint32_t deleteService(std::u16string_view name)
{
    const faults::StandInCall call("services.delete", std::u16string_view(name));
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    if (!exists(name))
        return DoesNotExist;
    if (dword(name, u"DeleteFlag") == 1u)
        return MarkedForDelete;
    // The flag goes in before settle, which looks for it: a stopped service loses its key at once,
    // while a running one stays, flagged, until a stop request completes.
    registry::setValue(machine, serviceKey(name), u"DeleteFlag", registry::dwordValue(1));
    settle(name);
    return Success;
}

std::uint32_t startService(std::u16string_view name)
{
    const faults::StandInCall call("services.start", std::u16string_view(name));
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    if (!exists(name))
        return DoesNotExist;
    const std::u16string key = lower(name);
    if (dword(name, u"DeleteFlag") == 1u)
        return MarkedForDelete;
    // Pending states count as running too, so a start during StopPending is also refused.
    if (stateOf(key) != Stopped)
        return AlreadyRunning;
    if (dword(name, u"Start") == disabledStart)
        return ServiceDisabled;
    // Taken only after the checks above, so a refused start leaves the prepared fault for a later
    // one. A failure code leaves the state Stopped.
    const std::optional<Fault> fault = takeFault(memory().startFaults, key);
    if (fault && *fault)
        return **fault;
    // A fault still present here is a hang: the request is accepted, but the service stays in
    // StartPending, and no timer moves it on.
    memory().states[key] = fault ? StartPending : Running;
    return Success;
}

std::uint32_t controlService(std::u16string_view name, std::uint32_t control, State &state)
{
    const faults::StandInCall call("services.control", std::u16string_view(name));
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    if (!exists(name))
        return DoesNotExist;
    const std::u16string key = lower(name);
    // Answers for a stopped service as well, and uses up no prepared fault.
    if (control == interrogateControl) {
        state = stateOf(key);
        return Success;
    }
    if (control != stopControl)
        return InvalidServiceControl;
    if (stateOf(key) == Stopped)
        return NotActive;
    const std::optional<Fault> fault = takeFault(memory().stopFaults, key);
    if (fault && *fault)
        return **fault;
    // As with starting, a remaining fault means the stop hangs in StopPending; settle then does
    // nothing, even for a service marked for deletion.
    memory().states[key] = fault ? StopPending : Stopped;
    state = memory().states[key];
    settle(name);
    return Success;
}

std::uint32_t queryState(std::u16string_view name, State &state)
{
    const faults::StandInCall call("services.query", std::u16string_view(name));
    if (call.fault())
        return *call.fault();
    std::lock_guard lock(memory().mutex);
    if (!exists(name))
        return DoesNotExist;
    state = stateOf(lower(name));
    return Success;
}

namespace control {

// Leaves the registry alone: services made earlier still exist, and all read as Stopped.
void reset()
{
    std::lock_guard lock(memory().mutex);
    memory().states.clear();
    memory().startFaults.clear();
    memory().stopFaults.clear();
    memory().lockedByUs = false;
    memory().heldAttempts = 0;
    memory().managerFails = false;
    memory().lockStatusFails = false;
}

void setState(std::u16string_view name, State state)
{
    std::lock_guard lock(memory().mutex);
    // The service need not exist, but createService resets the state to Stopped, so set it after
    // creating the service.
    memory().states[lower(name)] = state;
}

void failStart(std::u16string_view name, std::uint32_t code)
{
    std::lock_guard lock(memory().mutex);
    memory().startFaults[lower(name)] = code;
}

void hangStart(std::u16string_view name)
{
    std::lock_guard lock(memory().mutex);
    // The entry itself marks the fault, and its empty code means hang; without an entry the start
    // would go through.
    memory().startFaults[lower(name)] = std::nullopt;
}

void failStop(std::u16string_view name, std::uint32_t code)
{
    std::lock_guard lock(memory().mutex);
    memory().stopFaults[lower(name)] = code;
}

void hangStop(std::u16string_view name)
{
    std::lock_guard lock(memory().mutex);
    memory().stopFaults[lower(name)] = std::nullopt;
}

void holdLock(std::uint32_t attempts)
{
    std::lock_guard lock(memory().mutex);
    memory().heldAttempts = attempts;
}

void failManager(bool fail)
{
    std::lock_guard lock(memory().mutex);
    memory().managerFails = fail;
}

void failLockStatus(bool fail)
{
    std::lock_guard lock(memory().mutex);
    memory().lockStatusFails = fail;
}

} // namespace control

} // namespace services
