#pragma once

#include "core/Device.h"

namespace Operations {

// The array controllers that govern a device: the group root is its controlling device (the
// nearest storage system at or above it, else the nearest array controller), and the group's
// controllers are the array controllers at or below that root, in search order. A device with
// neither above it has no root and no controllers.
struct ControllerGroup {
    Core::DevicePtr root;
    Core::DeviceList controllers;

    // Null when the group has none.
    Core::DevicePtr FirstController();
    // The first controller, in order, that the test picks; null when it picks none.
    Core::DevicePtr FirstControllerThat(bool (*test)(Core::Device &controller));
};

ControllerGroup FindControllerGroup(const Core::DevicePtr &device);

} // namespace Operations
