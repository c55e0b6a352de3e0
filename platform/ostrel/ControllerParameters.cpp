#include "platform/ostrel/ControllerParameters.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace OstrelSim {
namespace {

constexpr uint8_t kSenseControllerParameters = 0x64;
constexpr std::size_t kControllerParametersSize = 512;
// sAccessID: 16 characters, zero-terminated when shorter.
constexpr std::size_t kAccessIdOffset = 140;
constexpr std::size_t kAccessIdSize = 16;

void senseControllerParameters(Exchange &exchange) {
  std::array<uint8_t, kControllerParametersSize> reply{};
  const std::string &accessId = exchange.device().accessId;
  std::copy_n(accessId.begin(), std::min(accessId.size(), kAccessIdSize),
              reply.begin() + kAccessIdOffset);
  exchange.sendData(reply);
}

}  // namespace

void addControllerParameters(ResponderTable &table) {
  table.add(DeviceKind::ArrayController, RequestFamily::Bmic, kSenseControllerParameters,
            senseControllerParameters);
}

}  // namespace OstrelSim
