/*
 * Formats a message and raises it as a data error with code 3 or 7, logging it on the way.
 */
#include "foundation/error/DataError.h"

#include "foundation/Format.h"

namespace error {

void raiseException(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = util::vformat(format, arguments);
    // The argument list is closed before the throw, because logAndThrow does not return.
    va_end(arguments);
    logAndThrow(DataTemplate<3>(message));
}

void raiseSequence(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = util::vformat(format, arguments);
    va_end(arguments);
    logAndThrow(DataTemplate<7>(message));
}

} // namespace error
