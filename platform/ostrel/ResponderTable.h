#pragma once

#include "platform/ostrel/Device.h"
#include "platform/ostrel/Exchange.h"

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>

namespace OstrelSim {

enum class RequestFamily : uint8_t { Bmic, Scsi };

using Responder = std::function<void(Exchange &)>;

// The device models' answers, registered per device kind and BMIC opcode or CDB opcode. Filled
// once before the first request and only read afterwards; pass-through requests reach the SCSI
// responders of the addressed device's kind.
class ResponderTable {
public:
    void add(DeviceKind kind, RequestFamily family, uint8_t opcode, Responder responder);
    const Responder *find(DeviceKind kind, RequestFamily family, uint8_t opcode) const;

private:
    std::map<std::tuple<DeviceKind, RequestFamily, uint8_t>, Responder> responders_;
};

} // namespace OstrelSim
