/*
 * Formats printf-style text in two passes, the first measuring the length and the second writing
 * into a buffer of that size.
 */
#include "foundation/Format.h"

#include <cstdio>
#include <vector>

namespace util {

std::string format(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = vformat(format, arguments);
    va_end(arguments);
    return text;
}

std::string vformat(const char *format, va_list arguments)
{
    va_list measuring;
    // vsnprintf uses up its argument list, so measuring works on a copy and the original stays
    // fresh for the second pass.
    va_copy(measuring, arguments);
    const int needed = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (needed <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    if (std::vsnprintf(buffer.data(), buffer.size(), format, arguments) != needed)
        return std::string();
    return std::string(buffer.data(), static_cast<size_t>(needed));
}

} // namespace util
