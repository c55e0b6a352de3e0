/*
 * Builds the description of a refused system call and raises it as an exception. The raise
 * functions format the caller's printf-style arguments into a message, join it with the kind,
 * operation, object and error code in one exception object, and hand that to logAndThrow. The full
 * text is put together only when first asked for and then kept in m_text for later requests.
 */
#include "foundation/error/Resource.h"

#include "foundation/Format.h"
#include "foundation/error/ErrorNames.h"
#include "foundation/error/SystemErrorText.h"

namespace error {
namespace {

void append(std::string &text, const std::string &part)
{
    if (part.empty())
        return;
    text += part;
    text += ": ";
}

} // namespace

Resource::Resource(ResourceKind kind, std::string operation, std::string object, std::uint32_t systemError,
                   std::string message)
    : Error(std::move(message)),
      m_kind(kind),
      m_operation(std::move(operation)),
      m_object(std::move(object)),
      m_systemError(systemError)
{
}

const std::string &Resource::fullText() const
{
    // An empty m_text means that the text has not been built yet.
    if (!m_text.empty())
        return m_text;
    try {
        // Built in a local, so that a failure halfway leaves m_text empty and not holding half a
        // text.
        std::string text;
        if (m_kind != ResourceKind::None)
            append(text, resourceKindName(static_cast<std::int32_t>(m_kind)));
        // With kind None, operation "open", object "a", code 0 and message "bad" the text is
        // "open: a: bad"; an empty object gives "open: bad".
        append(text, m_operation);
        append(text, m_object);
        if (m_systemError != 0) {
            text += systemErrorText(m_systemError);
            text += ": ";
        }
        text += message();
        m_text = std::move(text);
        return m_text;
    } catch (const std::exception &) {
        return lastResortText();
    }
}

void raiseResource(ResourceKind kind, const std::string &operation, const std::string &object,
                   std::uint32_t systemError, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The message is finished before logAndThrow, because va_end has to run first and control does
    // not come back from the throw.
    const std::string message = util::vformat(format, arguments);
    va_end(arguments);
    logAndThrow(Resource(kind, operation, object, systemError, message));
}

void vraiseResource(ResourceKind kind, const std::string &operation, const std::string &object,
                    std::uint32_t systemError, const char *format, va_list arguments)
{
    logAndThrow(Resource(kind, operation, object, systemError, util::vformat(format, arguments)));
}

void raiseMutexError(const std::string &operation, const std::string &object, std::uint32_t systemError,
                     const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = util::vformat(format, arguments);
    va_end(arguments);
    // The 7 is ResourceKind::Mutex, and the 12 below is ResourceKind::Thread; both must stay in
    // step with the enum.
    logAndThrow(ResourceTemplate<7>(operation, object, systemError, message));
}

void raiseThreadError(const std::string &operation, const std::string &object, std::uint32_t systemError,
                      const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = util::vformat(format, arguments);
    va_end(arguments);
    logAndThrow(ResourceTemplate<12>(operation, object, systemError, message));
}

} // namespace error
