#pragma once

#include "foundation/error/Error.h"

namespace error {

// A failed assertion: "Assertion Failure: file(line): condition", the file without its folders.
class Assertion : public Error {
public:
    Assertion(const std::string &sourceFile, int line, const std::string &condition);
};

[[noreturn]] void raiseAssertion(const std::string &sourceFile, int line, const std::string &condition);

} // namespace error
