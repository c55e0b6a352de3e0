#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kernel {

// Splits a command line as the system's process start and argument split read it. The program is
// the first token: up to the closing quote when it starts with one, else up to the first blank;
// no shorter or longer name is guessed when a path holds blanks. The arguments after it follow the
// quoting rules: 2n backslashes before a quote give n backslashes and the quote delimits, 2n + 1
// give n backslashes and a literal quote, other backslashes are literal, and "" inside quotes
// gives a quote.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

} // namespace kernel
