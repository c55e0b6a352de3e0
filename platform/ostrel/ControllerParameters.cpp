/*
 * Keeps a controller's parameter record as raw bytes in its model, where a sense answers with
 * exactly what the last set stored. Both handlers are registered for array controllers and remote
 * devices alike.
 */
#include "platform/ostrel/ControllerParameters.h"

#include "commands/payloads/ControllerParameters.h"

#include <algorithm>

namespace OstrelSim {
namespace {

constexpr uint8_t kSetControllerParameters = 0x63;
constexpr uint8_t kSenseControllerParameters = 0x64;

void senseControllerParameters(Exchange &exchange)
{
    exchange.sendData(exchange.device().controller->parameters);
}

void setControllerParameters(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    // A payload shorter than the record is refused before anything is written, so a failed set
    // leaves the earlier record and the flag unchanged.
    if (data.size() < sizeof(_CONTROLLER_PARAMETERS)) {
        exchange.refuseField();
        return;
    }
    std::array<uint8_t, 512> &parameters = exchange.device().controller->parameters;
    // The destination's 512 bytes set the length of the copy, so whatever a longer payload carries
    // after them is ignored.
    std::copy_n(data.begin(), parameters.size(), parameters.begin());
    exchange.device().controller->parametersSet = true;
}

} // namespace

void addControllerParameters(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSenseControllerParameters, senseControllerParameters);
        table.add(kind, RequestFamily::Bmic, kSetControllerParameters, setControllerParameters);
    }
}

} // namespace OstrelSim
