#pragma once

#include <cstdarg>
#include <cstddef>

namespace kernel {

// Formats into at most count bytes, with the system's counted-format result: the number of
// characters written when the whole text fits in count (a text of exactly count characters gets
// no terminator), else -1 with the first count characters written. Callers rely on the negative
// result to drop a text that did not fit.
int countedFormat(char *buffer, std::size_t count, const char *format, va_list arguments);

} // namespace kernel
