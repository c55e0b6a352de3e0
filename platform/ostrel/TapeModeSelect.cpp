#include "platform/ostrel/TapeModeSelect.h"

#include <mutex>

namespace OstrelSim {
namespace {

constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kTZRVPage = 0x3E;
constexpr std::size_t kHeaderLength = 4;
constexpr std::size_t kParameterLength = kHeaderLength + 4;
constexpr uint8_t kTape = 1;
constexpr uint8_t kCdDvd = 5;

void modeSelect(Exchange &exchange)
{
    const std::span<const uint8_t> parameters = exchange.receivedData();
    // The header's block descriptor length is 0: the page follows it.
    if (parameters.size() < kParameterLength || parameters[3] != 0 || (parameters[4] & 0x3F) != kTZRVPage) {
        exchange.refuseField();
        return;
    }
    const uint8_t type = (parameters[kHeaderLength + 2] & 0x01) != 0 ? kCdDvd : kTape;
    // The controller's 0x92 answers the type under the controller's lock.
    std::lock_guard lock(exchange.device().controllerLock());
    TargetModel &tape = *exchange.device().target;
    if (tape.peripheralType == type)
        return;
    tape.peripheralType = type;
    tape.peripheralTypeChanged = true;
}

} // namespace

void addTapeModeSelect(ResponderTable &table)
{
    table.add(DeviceKind::TapeDrive, RequestFamily::Scsi, kModeSelect6, modeSelect);
}

} // namespace OstrelSim
