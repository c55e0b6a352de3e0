/*
 * Stores the flags in one file-local array indexed by enumerator; FLAG_COUNT only sizes it.
 */
#include "operations/discovery/switches/CapabilityMask.h"

namespace {

bool flags[CapabilityMask::FLAG_COUNT] = {};

} // namespace

void CapabilityMask::Set(Flag flag, bool on)
{
    flags[flag] = on;
}

bool CapabilityMask::IsSet(Flag flag)
{
    return flags[flag];
}
