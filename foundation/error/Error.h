#pragma once

#include <cstdarg>
#include <exception>
#include <string>

namespace error {

// Base of the library's exceptions: a message and, built on first use, the full text that `what`
// shows. Thrown by copy after being logged (the raise functions), so the log holds every failure
// even when a caller swallows it.
class Error : public std::exception {
public:
    Error() = default;
    explicit Error(std::string message) : m_message(std::move(message)) {}

    // The full text; "<Error>" when it cannot be built.
    const char *what() const noexcept override;
    virtual const std::string &message() const { return m_message; }
    virtual const std::string &fullText() const { return m_message; }

    // Writes `what` to the process logger; never raises.
    void log() const noexcept;

protected:
    std::string m_message;
    mutable std::string m_text; // the full text, empty until built
};

// The text that stands in when an exception's text cannot be built.
const std::string &lastResortText();

[[noreturn, gnu::format(printf, 1, 2)]] void raise(const char *format, ...);
[[noreturn, gnu::format(printf, 1, 0)]] void vraise(const char *format, va_list arguments);

// Logs the exception, then throws a copy of it.
template <class E>
[[noreturn]] void logAndThrow(const E &exception)
{
    exception.log();
    throw exception;
}

} // namespace error
