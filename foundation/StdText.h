#pragma once

#include "foundation/String.h"

#include <string>

namespace Common {

// The exact bytes of a standard string (a formatting result) as a Common::string.
inline string fromStdString(const std::string &text)
{
    return string(text.data(), static_cast<int>(text.size()));
}

} // namespace Common
