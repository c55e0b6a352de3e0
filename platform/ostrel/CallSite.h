#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace OstrelSim {

// A call of one of the nine functions as faults and scripted replies see it.
struct CallSite {
    Function function = Function::InitStatus;
    std::string_view device{}; // fleet name of the device reached, empty when none
    std::optional<uint32_t> controlCode{};
    uint32_t code = 0;
    uint32_t index = 0;
    uint32_t parameter = 0; // of a BMIC request

    bool matches(const Match &match) const;
};

} // namespace OstrelSim
