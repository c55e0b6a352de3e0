// The library's disk-extent record (information type 9) as a broken library could fill it: the
// extent made from it must read its mount point within the field, ended or not.
#include "operations/discovery/DiscoverDiskExtent.h"

#include "core/Device.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    OSTREL_DISK_EXTENT_INFO record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, data, std::min(size, sizeof record));
    Core::DevicePtr extent = Operations::DiscoverDiskExtent::MakeDiskExtent(record);
    (void)extent->GetUniqueId();
    return 0;
}
