#pragma once

namespace Operations {

// The module initialiser of the write operations: records one operation creator per (device
// type, operation) pair of the controller settings, virtual configuration and array configuration
// operations and the enclosure processors' configuration-mode read, for a host to attach by name.
// Nothing is attached. Running it again records nothing new.
void RegisterWriteOperations();

} // namespace Operations
