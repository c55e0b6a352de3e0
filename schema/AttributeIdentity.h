#pragma once

#include "core/Device.h"

namespace Schema {

// The identity test of the types that read attributes only and never ask for the other device's
// class: the other's type attribute reads the type, both devices carry the key attribute, and
// the two key texts are equal.
bool sameTypeAndKey(Core::Device &self, Core::Device *other, const char *type, const char *keyName);

} // namespace Schema
