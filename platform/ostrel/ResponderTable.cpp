/*
 * Looks up the one responder for a device kind, request family and opcode.
 */
#include "platform/ostrel/ResponderTable.h"

#include <utility>

namespace OstrelSim {

void ResponderTable::add(DeviceKind kind, RequestFamily family, uint8_t opcode, Responder responder)
{
    // A second registration under the same key replaces the first.
    responders_[{kind, family, opcode}] = std::move(responder);
}

const Responder *ResponderTable::find(DeviceKind kind, RequestFamily family, uint8_t opcode) const
{
    auto found = responders_.find({kind, family, opcode});
    return found == responders_.end() ? nullptr : &found->second;
}

} // namespace OstrelSim
