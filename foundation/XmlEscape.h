#pragma once

#include "foundation/String.h"

namespace Common {

// The text with `&`, `<`, `>`, `"` and `'` replaced by their XML entities, so that a text from a
// device can stand inside an element or a quoted attribute value.
string xmlEscaped(const string &text);

} // namespace Common
