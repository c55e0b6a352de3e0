#pragma once

namespace Operations {

// Registers the eight presentation operations for their ten device types, without attaching any:
// no device offers one until a host attaches it by name, and then, being reads, they run in every
// reenumeration of that type. Running it again changes nothing that the registration keeps.
void registerPresentationOperations();

} // namespace Operations
