/*
 * Keeps one process-wide machine record behind a mutex: the control functions change it and the
 * queries read it, each under the lock. The failure switch affects connect alone.
 */
#include "platform/wmi/ComputerSystem.h"
#include "platform/wmi/WmiControl.h"

#include <mutex>

namespace wmi {

namespace {

struct Machine {
    std::mutex mutex;
    ComputerSystem system{u"Kiva Model 100", u"KIVA-HOST"};
    bool connectFails = false;
};

Machine &machine()
{
    static Machine instance;
    return instance;
}

} // namespace

bool connect()
{
    std::lock_guard lock(machine().mutex);
    return !machine().connectFails;
}

std::vector<ComputerSystem> computerSystems()
{
    std::lock_guard lock(machine().mutex);
    // The list holds a copy made under the lock, so later control calls do not change what a
    // caller received.
    return {machine().system};
}

namespace control {

void setComputerSystem(const std::u16string &model, const std::u16string &name)
{
    std::lock_guard lock(machine().mutex);
    machine().system = ComputerSystem{model, name};
}

void failConnect(bool fail)
{
    std::lock_guard lock(machine().mutex);
    machine().connectFails = fail;
}

void reset()
{
    std::lock_guard lock(machine().mutex);
    machine().system = ComputerSystem{u"Kiva Model 100", u"KIVA-HOST"};
    machine().connectFails = false;
}

} // namespace control

} // namespace wmi
