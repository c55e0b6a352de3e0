/*
 * Lets the unqualified toString call in AnyTraits reach an object's virtual text.
 */
#include "foundation/Convertible.h"

namespace Common {

string toString(const Convertible &value)
{
    return value.toString();
}

} // namespace Common
