/*
 * Converts the path reported by the platform layer into the library's own string type.
 */
#include "foundation/ModuleFileName.h"

#include "platform/kernel/ModuleFileName.h"

namespace Common {

string getModuleFileName()
{
    return string(kernel::moduleFileName().c_str());
}

} // namespace Common
