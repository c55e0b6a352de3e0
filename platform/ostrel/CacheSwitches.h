#pragma once

#include "platform/ostrel/ControllerModel.h"

#include <cstdint>
#include <span>

namespace OstrelSim {

// What a BMIC 0xC0 SET CACHE CONFIG STATUS switches besides the memory split: the disable flag of
// the whole cache, the no-battery write cache and wait-for-room flags, and the logical drives whose
// cache is disabled, from the legacy map or, on a controller of more than 32 logical drives, from
// the extended map at the place the record names. A map that does not lie wholly inside the data
// leaves every drive as it was. The next 0xC1 sense answers all of it.
void applyCacheSwitches(ControllerModel &model, std::span<const uint8_t> record);

} // namespace OstrelSim
