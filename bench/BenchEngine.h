#pragma once

#include "src/Tessik/TessikFlash.h"

namespace Bench {

// The flash engine as the host makes it, once per process: its drive root (logs) in the process's
// working folder, and the options of the README's update: the shipped 2.14 sample image for the
// Qev26 processors. Each call lets discovery run again, as after WrapUp.
TessikFlash &freshSession();

} // namespace Bench
