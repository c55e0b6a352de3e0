#include "foundation/error/Assertion.h"

namespace error {
namespace {

// The name after the last folder separator; both the home system's and this one's count.
std::string fileName(const std::string &path)
{
    const auto separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

Assertion::Assertion(const std::string &sourceFile, int line, const std::string &condition)
{
    try {
        m_message = "Assertion Failure: " + fileName(sourceFile) + "(" + std::to_string(line) + "): " + condition;
    } catch (const std::exception &) {
        m_message.clear();
    }
}

void raiseAssertion(const std::string &sourceFile, int line, const std::string &condition)
{
    logAndThrow(Assertion(sourceFile, line, condition));
}

} // namespace error
