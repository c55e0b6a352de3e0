#pragma once

#include "foundation/String.h"

#include <string>
#include <string_view>

namespace Common {

// The text with `&`, `<`, `>`, `"` and `'` replaced by their XML entities, so that a text from a
// device can stand inside an element or a quoted attribute value. A device's text is bytes, not
// always UTF-8: every byte that does not begin a well-formed UTF-8 sequence, and every character
// that XML 1.0 cannot carry (control characters other than tab, line feed and carriage return,
// U+FFFE, U+FFFF), becomes U+FFFD.
string xmlEscaped(const string &text);
std::string xmlEscaped(std::string_view text);

} // namespace Common
