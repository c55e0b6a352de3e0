/*
 * Formats into a temporary string first, so the full length is known before anything reaches the
 * caller's buffer.
 */
#include "platform/kernel/CountedFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace kernel {

int countedFormat(char *buffer, std::size_t count, const char *format, va_list arguments)
{
    va_list measuring;
    // Measuring uses up an argument list, so it works on a copy.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0)
        return -1;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    const auto size = static_cast<std::size_t>(length);
    // With count 3, "abc" fills the buffer without a terminator.
    std::memcpy(buffer, text.data(), std::min(size + 1, count));
    return size <= count ? length : -1;
}

} // namespace kernel
