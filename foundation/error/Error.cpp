/*
 * Supplies the text and logging of the base exception and the functions that raise it. Formatted
 * messages become an Error, which is logged through what and then thrown.
 */
#include "foundation/error/Error.h"

#include "foundation/Format.h"
#include "foundation/Logging.h"

namespace error {

const char *Error::what() const noexcept
{
    try {
        // Building the text may allocate and throw, which would end the process if it left this
        // noexcept function. The pointer returned here belongs to the exception object's own
        // string.
        return fullText().c_str();
    } catch (const std::exception &) {
        return lastResortText().c_str();
    }
}

void Error::log() const noexcept
{
    try {
        // The text is passed as an argument, so percent signs in it are not read as formats.
        util::log("%s\n", what());
    } catch (...) {
    }
}

const std::string &lastResortText()
{
    static const std::string text = "<Error>";
    return text;
}

void raise(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = util::vformat(format, arguments);
    va_end(arguments);
    logAndThrow(Error(message));
}

void vraise(const char *format, va_list arguments)
{
    logAndThrow(Error(util::vformat(format, arguments)));
}

} // namespace error
