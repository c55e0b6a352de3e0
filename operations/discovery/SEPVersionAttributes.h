#pragma once

#include <span>

// Which attribute each subcomponent version of an enclosure processor goes to: by descriptor kind
// (0 to 6) of the READ BUFFER reply, and by element-type position (0 to 21) of diagnostic page 7.
std::span<const char *const> readBufferVersionAttributes();
std::span<const char *const> diagnosticPageVersionAttributes();
