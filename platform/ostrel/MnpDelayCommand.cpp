/*
 * Keeps the delay that a BMIC set command carries in the addressed device's controller model, once
 * a whole record has arrived.
 */
#include "platform/ostrel/MnpDelayCommand.h"

#include "commands/payloads/MnpDelay.h"
#include "platform/ostrel/Device.h"

namespace OstrelSim {
namespace {

constexpr uint8_t kSetMnpDelay = 0x62;

void setMnpDelay(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    if (data.size() < sizeof(_MNP_DELAY)) {
        exchange.refuseField();
        return;
    }
    // Low byte first: 0x2C then 0x01 gives 300.
    exchange.device().controller->mnpDelay = static_cast<uint16_t>(data[0] | data[1] << 8);
}

} // namespace

void addMnpDelayCommand(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice})
        table.add(kind, RequestFamily::Bmic, kSetMnpDelay, setMnpDelay);
}

} // namespace OstrelSim
