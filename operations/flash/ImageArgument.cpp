/*
 * Checks the arguments of a flash operation before anything is sent, turning decimal text into a
 * view of the caller's image. Failures are written into the caller's result, and an empty optional
 * or false tells the caller to stop.
 */
#include "operations/flash/ImageArgument.h"

#include "operations/common/ArgumentNumber.h"
#include "operations/flash/ControllerFlashVocabulary.h"

#include "operations/common/SetArgumentStatus.h"

#include "core/Vocabulary.h"

#include <limits>

namespace Operations {

std::optional<std::span<const uint8_t>> readImageArgument(const Core::DeviceOperation &operation, uint64_t maximumSize,
                                                          Core::OperationReturn &result)
{
    const std::optional<uint64_t> size =
        wholeDecimal(operation.GetArgument(ATTR_NAME_BUFFER_SIZE).c_str(), maximumSize);
    if (!size || *size == 0) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BUFFER_SIZE, result);
        return std::nullopt;
    }
    // The limit is the widest pointer value, so the narrowing to uintptr_t below cannot drop bits.
    const std::optional<uint64_t> address =
        wholeDecimal(operation.GetArgument(ATTR_NAME_BUFFER_ADDRESS).c_str(), std::numeric_limits<uintptr_t>::max());
    if (!address || *address == 0) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BUFFER_ADDRESS, result);
        return std::nullopt;
    }
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(*address)),
                                    static_cast<std::size_t>(*size));
}

bool requireArguments(const Core::DeviceOperation &operation, std::initializer_list<const char *> names,
                      Core::OperationReturn &result)
{
    for (const char *name : names)
        if (!operation.HasArgument(name))
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, name, result);
    // Answers from the result itself, so a failure it already held on entry also gives false, even
    // when no name is missing.
    return result.IsSuccess();
}

} // namespace Operations
