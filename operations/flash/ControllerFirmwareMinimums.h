#pragma once

#include "core/DevicePtr.h"
#include "foundation/String.h"

// What the flash of enclosure processors asks of the array controller in front of them: the code
// name, the private firmware family and the firmware version (a single-precision number, so
// "1.94" meets 1.94) of the first array controller of the device's controller group.
struct ControllerFirmwareFacts {
    Common::string name;
    Common::string family;
    float version = 0;
};

// A controller without ATTR_NAME_FIRMWARE_VERSION keeps version 0 and an empty name; one without a
// group keeps everything empty.
ControllerFirmwareFacts readControllerFirmwareFacts(const Core::DevicePtr &device);

// Whether the controller's firmware can flash enclosure processors: a row for its code name, or
// the row of its firmware family, whose minimum version it reaches.
bool meetsControllerFirmwareMinimum(const ControllerFirmwareFacts &facts);
