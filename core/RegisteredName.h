#pragma once

#include "foundation/String.h"

#include <cstring>

namespace Core {

// A name in a fixed-size registration row: at most 99 bytes and a NUL, compared byte for byte as C
// text. A longer name is refused rather than cut or written past the field.
class RegisteredName {
public:
    static constexpr int CAPACITY = 100;

    RegisteredName() : text_{} {}

    // False, and nothing stored, when the name does not fit.
    bool assign(const Common::string &name)
    {
        if (name.size() >= CAPACITY)
            return false;
        std::strcpy(text_, name.c_str());
        return true;
    }
    bool equals(const Common::string &name) const { return std::strcmp(text_, name.c_str()) == 0; }
    const char *c_str() const { return text_; }

private:
    char text_[CAPACITY];
};

} // namespace Core
