#pragma once

#include "platform/kernel/KernelMutex.h"

#include <string>

namespace kernel {

// Named mutexes, known by their text name while a handle to them is open. Stands in for the
// system-wide name space within this process: nothing in the library shares one with another
// process.

// Creates the mutex, or opens it when one of that name exists; then the last error is EEXIST and
// initialOwner is ignored, as the system does.
MutexHandle createNamedMutex(const std::string &name, bool initialOwner);
// The existing mutex of that name, or null with the last error ENOENT.
MutexHandle openNamedMutex(const std::string &name);

} // namespace kernel
