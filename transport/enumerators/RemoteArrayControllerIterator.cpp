/*
 * Collects, once at construction, the remote devices under a parent that pass the type and product
 * checks, each with its record.
 */
#include "transport/enumerators/RemoteArrayControllerIterator.h"

#include <cstring>

namespace {

constexpr uint16_t kStorageArrayController = 12;
// Exactly 16 characters without a terminating zero, so it is compared by size, not as a string.
constexpr char kExcludedProduct[16] = {'A', 'R', 'R', 'A', 'Y', ' ', 'C', 'O', 'N', 'T', 'R', 'O', 'L', 'L', 'E', 'R'};

} // namespace

RemoteArrayControllerIterator::RemoteArrayControllerIterator(void *parent)
{
    if (!libraryReady())
        return;
    enumerate(parent, OSTREL_CLASS_REMOTE_DEVICE, 0, [this](void *device) { visit(device); });
}

void RemoteArrayControllerIterator::visit(void *device)
{
    OSTREL_REMOTE_DEVICE_INFO remote;
    // readInfo comes first because it fills remote, which the later tests read.
    if (!readInfo(device, OSTREL_INFO_REMOTE_DEVICE, &remote, sizeof remote) ||
        remote.deviceType != kStorageArrayController ||
        std::memcmp(remote.productId, kExcludedProduct, sizeof kExcludedProduct) == 0)
        return;
    keep(device);
    remotes_[device] = remote;
}
