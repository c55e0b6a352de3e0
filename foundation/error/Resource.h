/*
 * Declares the exception for refused system calls and the functions that raise it. A caller picks
 * a kind, names the operation and object, and passes the system's error code with a printf-style
 * message. Mutex and thread failures have raise functions of their own, which fix the kind through
 * a template argument.
 */
#pragma once

#include "foundation/error/Error.h"

#include <cstdint>

namespace error {

// The numbers matter: fullText passes them to the name lookup, and the template below takes them
// as plain integers. Nothing is assigned to 9. The value that drops the kind's name from the text
// is None, 2, and not the zero value NotKnown.
enum class ResourceKind : std::int32_t {
    NotKnown = 0,
    Other = 1,
    None = 2,
    Device = 3,
    File = 4,
    Library = 5,
    Memory = 6,
    Mutex = 7,
    Process = 8,
    Socket = 10,
    String = 11,
    Thread = 12,
    Time = 13,
};

// A platform call that the system refused. The full text joins, with ": ", the kind's name (not
// for the kind None), the operation and the object when not empty, the system's text of the
// error code when not 0, and the message.
class Resource : public Error {
public:
    Resource(ResourceKind kind, std::string operation, std::string object, std::uint32_t systemError,
             std::string message);

    const std::string &fullText() const override;

    ResourceKind kind() const { return m_kind; }
    const std::string &operation() const { return m_operation; }
    const std::string &object() const { return m_object; }
    std::uint32_t systemError() const { return m_systemError; }

private:
    ResourceKind m_kind;
    std::string m_operation;
    std::string m_object;
    // 0 stands for no system error, and fullText then leaves out the system's text.
    std::uint32_t m_systemError;
};

// Gives each kind number an exception type of its own. The cast checks nothing, so a number
// without an enumerator, such as 9, compiles too.
template <int Kind>
class ResourceTemplate : public Resource {
public:
    ResourceTemplate(std::string operation, std::string object, std::uint32_t systemError, std::string message)
        : Resource(static_cast<ResourceKind>(Kind), std::move(operation), std::move(object), systemError,
                   std::move(message))
    {
    }
};

// The attribute has the compiler check the arguments from the sixth on against the fifth, the
// format; the va_list form has 0 there because its arguments cannot be checked. Being noreturn
// lets a caller end a non-void function with a raise.
[[noreturn, gnu::format(printf, 5, 6)]] void raiseResource(ResourceKind kind, const std::string &operation,
                                                           const std::string &object, std::uint32_t systemError,
                                                           const char *format, ...);
[[noreturn, gnu::format(printf, 5, 0)]] void vraiseResource(ResourceKind kind, const std::string &operation,
                                                            const std::string &object, std::uint32_t systemError,
                                                            const char *format, va_list arguments);
[[noreturn, gnu::format(printf, 4, 5)]] void raiseMutexError(const std::string &operation, const std::string &object,
                                                             std::uint32_t systemError, const char *format, ...);
[[noreturn, gnu::format(printf, 4, 5)]] void raiseThreadError(const std::string &operation, const std::string &object,
                                                              std::uint32_t systemError, const char *format, ...);

} // namespace error
