#pragma once

#include "core/DevicePtr.h"

namespace Core {

// The maker of the process's one device-tree root. Any number of factories answer the same root,
// made and refreshed on the first call and kept until process exit.
class DeviceFactory {
public:
    DeviceFactory() = default;
    virtual ~DeviceFactory() = default;

    virtual DevicePtr GetRoot();
};

} // namespace Core
