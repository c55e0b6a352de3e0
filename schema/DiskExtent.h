#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"

#include <cstdint>

namespace Schema {

// A stretch of a logical drive that the operating system uses as a volume. Everything it knows
// stands in its attributes: number, offset and size in 512-byte blocks, and the mount point.
class DiskExtent : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, DiskExtent>,
                   public DeviceOperationRegistry<DiskExtent>,
                   public Common::LocalStaticAllocator<DiskExtent, 1, 8> {
public:
    // An empty mount point publishes none.
    DiskExtent(const unsigned int &number, const uint64_t &offset, const uint64_t &size,
               const Common::string &mountPoint);
    DiskExtent(const DiskExtent &other);
    ~DiskExtent() override;

    // Reads attributes only: the type and the extent number; offset, size and mount point may
    // change between discoveries.
    bool IsSameDevice(Core::Device *other) override;
    // Under the nearest logical drive above it.
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;
};

} // namespace Schema
