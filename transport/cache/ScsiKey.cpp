/*
 * Builds a cache key from a command by copying its bytes into a zeroed array and blanking the
 * transfer length, so commands that differ only in that length share a key.
 */
#include "transport/cache/ScsiKey.h"

#include <algorithm>
#include <cstring>

namespace {

struct TransferLengthField {
    uint8_t cdbLength;
    uint8_t offset;
    uint8_t size;
};

constexpr TransferLengthField kTransferLengthFields[] = {{6, 4, 1}, {10, 7, 2}, {12, 6, 4}, {16, 10, 4}};

} // namespace

_SCSI_KEY scsiKey(const uint8_t *cdb, uint8_t cdbLength)
{
    _SCSI_KEY key{};
    const std::size_t length = std::min<std::size_t>(cdbLength, key.size());
    if (cdb != nullptr && length != 0)
        std::memcpy(key.data(), cdb, length);
    for (const TransferLengthField &field : kTransferLengthFields) {
        // A 10-byte command loses bytes 7 and 8; a length without a row keeps all its copied
        // bytes.
        if (field.cdbLength == cdbLength)
            std::fill_n(key.begin() + field.offset, field.size, 0);
    }
    return key;
}
