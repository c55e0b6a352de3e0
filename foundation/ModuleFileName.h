#pragma once

#include "foundation/String.h"

namespace Common {

// The full path of the running program.
string getModuleFileName();

} // namespace Common
