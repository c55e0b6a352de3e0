#pragma once

#include "foundation/error/Error.h"

#include <cstdint>
#include <string>

namespace error {

enum class DataError : std::int32_t {
    NotKnown = 0,
    Other = 1,
    Math = 2,
    Exception = 3,
    Initialize = 4,
    Argument = 5,
    Value = 6,
    Sequence = 7,
    NotFound = 8,
    NotImplemented = 9,
};

// An error with a code; its full text is the code in decimal, ": " and the message.
template <class Code>
class CodedBase : public Error {
public:
    CodedBase(Code code, std::string message) : Error(std::move(message)), m_code(code) {}

    const std::string &fullText() const override
    {
        if (m_text.empty())
            m_text = std::to_string(static_cast<std::int32_t>(m_code)) + ": " + message();
        return m_text;
    }
    virtual Code code() const { return m_code; }

private:
    Code m_code;
};

template <int Code>
class DataTemplate : public CodedBase<DataError> {
public:
    explicit DataTemplate(std::string message) : CodedBase<DataError>(static_cast<DataError>(Code), std::move(message))
    {
    }
};

// A failure handed on from elsewhere (a worker thread's failure text): DataTemplate<3>.
[[noreturn, gnu::format(printf, 1, 2)]] void raiseException(const char *format, ...);
// Input that cannot be converted: DataTemplate<7>.
[[noreturn, gnu::format(printf, 1, 2)]] void raiseSequence(const char *format, ...);

} // namespace error
