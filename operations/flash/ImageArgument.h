#pragma once

#include "core/DeviceOperation.h"
#include "core/OperationReturn.h"
#include "foundation/CopyPtr.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace Operations {

// The image a caller hands to a flash operation: ATTR_NAME_BUFFER_ADDRESS, the full-width address
// of its first byte in this process, and ATTR_NAME_BUFFER_SIZE, its length. Both are checked before
// anything is sent: a size that is not a whole number from 1 to the most the command can carry, or
// an address that is not a whole number or is 0, is ATTR_VALUE_STATUS_ARGUMENT_INVALID naming the
// argument (the size first), and no image. An empty image is refused too: it would flash nothing
// and answer a success. The caller keeps the bytes valid for the call; they are only read.
std::optional<std::span<const uint8_t>> readImageArgument(const Core::DeviceOperation &operation, uint64_t maximumSize,
                                                          Core::OperationReturn &result);

// Tests the required arguments in order; each missing one writes ATTR_VALUE_STATUS_ARGUMENT_MISSING
// with its name, so the last missing one is named. True when none is missing.
bool requireArguments(const Core::DeviceOperation &operation, std::initializer_list<const char *> names,
                      Core::OperationReturn &result);

// A command payload holding exactly the given bytes, whatever the record's own size.
template <class Record>
Common::copy_ptr<Record> payloadOf(std::span<const uint8_t> bytes)
{
    auto *copy = new unsigned char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    return Common::copy_ptr<Record>(copy, static_cast<uint32_t>(bytes.size()));
}

} // namespace Operations
