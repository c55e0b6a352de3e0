#pragma once

#include "core/DeviceFinder.h"

namespace Core {

// The same search whose FindAll also returns, and searches through, devices marked deleted.
// FindFirst is the base's and skips them.
class DeletedDeviceFinder : public DeviceFinder {
public:
    explicit DeletedDeviceFinder(const DevicePtr &root) : DeviceFinder(root) {}

    void Collect(DevicePtr device, DeviceList &found, int scope) override;
};

} // namespace Core
