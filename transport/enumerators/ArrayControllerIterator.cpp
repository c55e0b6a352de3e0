/*
 * Collects the PCI array controllers during construction. The enumeration hands handles to visit,
 * which stores a name and a host record only for a controller it keeps; the getters then read
 * those maps. When the library is not ready, the maps stay empty and both counters stay 0.
 */
#include "transport/enumerators/ArrayControllerIterator.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "foundation/TextUtilities.h"
#include "transport/ConcreteBMICDevice.h"

namespace {

constexpr uint32_t kPciBus = 2;
constexpr int kAccessIdLength = 16;

} // namespace

ArrayControllerIterator::ArrayControllerIterator()
{
    if (!libraryReady())
        return;
    enumerateCollection(OSTREL_CLASS_ARRAY_CONTROLLERS, [this](void *child) { visit(child); });
}

void ArrayControllerIterator::visit(void *controller)
{
    OSTREL_HOST_DEVICE_INFO host;
    if (!readInfo(controller, OSTREL_INFO_HOST_DEVICE, &host, sizeof host)) {
        ++hostUnread_;
        return;
    }
    // Tested before the probe, so a controller on another bus gets no command and does not count
    // as unanswered.
    if (host.busType != kPciBus)
        return;
    ConcreteBMICDevice probe(controller, 0, 32, 128);
    SenseControllerCommand<SenseControllerParametersTrait> parameters(0, 0);
    if (!parameters.execute(probe)) {
        ++unanswered_;
        return;
    }
    keep(controller);
    names_[controller] = Common::fromFixedField(parameters.payload()->sAccessID, kAccessIdLength);
    hostInfo_[controller] = host;
}

Common::string ArrayControllerIterator::getName(void *handle) const
{
    return keptRecord(names_, handle);
}

OSTREL_HOST_DEVICE_INFO ArrayControllerIterator::getHostDeviceInfo(void *handle) const
{
    return keptRecord(hostInfo_, handle);
}
