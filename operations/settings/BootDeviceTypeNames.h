#pragma once

#include "foundation/IString.h"

namespace Collection {

// The names of the IPL device types, by the low byte of a device's type. Names repeat (two codes
// name the network boot); a code without a name gets the empty name, which is then kept.
class BootDeviceTypeNames {
public:
    static Common::istring NameOf(unsigned char code);
};

} // namespace Collection
