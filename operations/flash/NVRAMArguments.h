#pragma once

#include "core/DeviceOperation.h"
#include "core/OperationReturn.h"

#include <cstdint>
#include <optional>

namespace Operations {

// The NVRAM device named by ATTR_NAME_BMIC_I2C_ID: a whole decimal number from 0 to 255. Any other
// text is ATTR_VALUE_STATUS_ARGUMENT_INVALID naming the argument, and no id: a wrapped id would
// address another device.
std::optional<uint8_t> readI2CId(const Core::DeviceOperation &operation, Core::OperationReturn &result);

// The request parameter of the pass-through to that device: the id in bits 31-24, the write flag
// in bits 23-16.
uint32_t nvramParameter(uint8_t i2cId, bool write);

} // namespace Operations
