#pragma once

#include "foundation/String.h"

#include <string>
#include <string_view>

namespace Common {

// The text with `&`, `<`, `>`, `"` and `'` replaced by their XML entities, so that a text from a
// device can stand inside an element or a quoted attribute value.
string xmlEscaped(const string &text);
std::string xmlEscaped(std::string_view text);

} // namespace Common
