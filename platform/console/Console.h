#pragma once

#include <string_view>

namespace console {

// Stands in for the process console: writes the text to standard output one character at a time,
// as the help text is written. A console that cannot be written to ends the output, said once on
// standard error.
void writeCharacters(std::string_view text);

} // namespace console
