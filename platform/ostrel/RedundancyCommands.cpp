#include "platform/ostrel/RedundancyCommands.h"

#include "commands/payloads/RedundantControllerParameters.h"

#include <cstddef>

namespace OstrelSim {
namespace {

constexpr uint8_t kSetRedundantParameters = 0x81;
constexpr uint8_t kDisableOtherController = 0x89;
constexpr uint8_t kPairWorks = 0x02; // of the controller status

void setRedundantParameters(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    if (data.size() < sizeof(_REDUNDANT_CONTROLLER_PARAMETERS)) {
        exchange.refuseField();
        return;
    }
    Redundancy &redundancy = exchange.device().controller->redundancy;
    constexpr std::size_t more = offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wMoreSlotControlFlags);
    redundancy.slotFlags = data[offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bSlotControlFlags)];
    redundancy.moreSlotFlags = static_cast<uint16_t>(data[more] | data[more + 1] << 8);
    redundancy.changed = true;
}

void disableOtherController(Exchange &exchange)
{
    Redundancy &redundancy = exchange.device().controller->redundancy;
    redundancy.status = static_cast<uint8_t>(redundancy.status & ~kPairWorks);
    redundancy.changed = true;
}

} // namespace

void addRedundancyCommands(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSetRedundantParameters, setRedundantParameters);
        table.add(kind, RequestFamily::Bmic, kDisableOtherController, disableOtherController);
    }
}

} // namespace OstrelSim
