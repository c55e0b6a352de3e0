#pragma once

#include "platform/registry/RegistryStore.h"

#include <cstdint>
#include <string_view>

// Test controls of the registry stand-in; the product never includes this.
namespace registry::control {

// Forgets every volatile key, as a restart of the system would.
void forgetVolatileKeys();

// The key refuses deletion until its access list is reset; a key that is not resettable refuses
// the reset as well. Protection lasts until the reset or forgetProtections.
void protectKey(Root root, std::u16string_view path, bool resettable);
void forgetProtections();
// The access lists reset since the last forgetProtections.
std::uint32_t accessListResets();

} // namespace registry::control
