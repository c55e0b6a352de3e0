#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace Operations {

// Whether a controller, named by its slot's low byte and its board id, is the first of the
// system ROM's controller boot order; empty when the health driver that carries that order is
// absent. The settings layer, which reads the ROM's variables, installs the real answer at
// module start; until then the driver counts as absent, as on a machine without one.
using BootControllerQuery = std::function<std::optional<bool>(uint8_t slot, uint32_t boardId)>;

void installBootControllerQuery(BootControllerQuery query);
std::optional<bool> queryBootController(uint8_t slot, uint32_t boardId);

} // namespace Operations
