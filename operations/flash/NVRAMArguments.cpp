/*
 * Parses the NVRAM device id and packs it with the direction into one request parameter.
 */
#include "operations/flash/NVRAMArguments.h"

#include "operations/common/ArgumentNumber.h"
#include "operations/flash/ControllerFlashVocabulary.h"

#include "operations/common/SetArgumentStatus.h"

#include "core/Vocabulary.h"

namespace Operations {

std::optional<uint8_t> readI2CId(const Core::DeviceOperation &operation, Core::OperationReturn &result)
{
    // Unlike an image size, 0 is accepted here.
    const std::optional<uint64_t> id = wholeDecimal(operation.GetArgument(ATTR_NAME_BMIC_I2C_ID).c_str(), 0xFF);
    if (!id) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BMIC_I2C_ID, result);
        return std::nullopt;
    }
    return static_cast<uint8_t>(*id);
}

uint32_t nvramParameter(uint8_t i2cId, bool write)
{
    // Widened before the shift, as an id from 128 up would overflow a signed int. Id 5 gives
    // 0x05010000 for a write, 0x05000000 for a read.
    return static_cast<uint32_t>(i2cId) << 24 | (write ? 1u << 16 : 0u);
}

} // namespace Operations
