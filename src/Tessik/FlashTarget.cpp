/*
 * Reduces a byte-wise text comparison to its sign, so "1.10" orders before "1.9".
 */
#include "src/Tessik/FlashTarget.h"

int FlashTarget::compareVersion(const std::string &other) const
{
    const int order = version_.compare(other);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
