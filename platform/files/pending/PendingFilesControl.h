#pragma once

#include <cstdint>

// Test controls of the deferred file operations; the product never includes this.
namespace files::control {

// A restart of the system: carries out the pending file operations in order and clears them,
// forgets volatile registry keys and the files marked in use. Answers the operations that failed.
std::uint32_t restart();

} // namespace files::control
