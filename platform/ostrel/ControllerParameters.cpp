#include "platform/ostrel/ControllerParameters.h"

#include "commands/payloads/ControllerParameters.h"

#include <algorithm>
#include <cstring>

namespace OstrelSim {
namespace {

constexpr uint8_t kSenseControllerParameters = 0x64;

void senseControllerParameters(Exchange &exchange) {
  _CONTROLLER_PARAMETERS reply{};
  // sAccessID is zero-terminated only when shorter than its 16 characters.
  const std::string &accessId = exchange.device().accessId;
  std::memcpy(reply.sAccessID, accessId.data(), std::min(accessId.size(), sizeof reply.sAccessID));
  exchange.sendData({reinterpret_cast<const uint8_t *>(&reply), sizeof reply});
}

}  // namespace

void addControllerParameters(ResponderTable &table) {
  table.add(DeviceKind::ArrayController, RequestFamily::Bmic, kSenseControllerParameters,
            senseControllerParameters);
}

}  // namespace OstrelSim
