#pragma once

// Test controls of the registry stand-in; the product never includes this.
namespace registry::control {

// Forgets every volatile key, as a restart of the system would.
void forgetVolatileKeys();

} // namespace registry::control
