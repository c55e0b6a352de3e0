#pragma once

#include <string>
#include <string_view>
#include <vector>

// A text as log lines of at most util::messageRoom bytes, which the log keeps whole. It is broken
// between words; a path (marked by `pathWord`) is one word, spaces and all, so it is broken only
// where it is longer than a line: then it starts a line of its own and each further piece starts its
// line with "...", which no path that the run shows begins with, so the reader can tell where it was
// cut. A piece never ends inside a character.
namespace fittedlines {

// The path as one word of a text that `fitted` breaks: shown printable, never broken at its spaces.
std::string pathWord(std::string_view path);

std::vector<std::string> fitted(std::string_view text);

// The text on one line, for a reader that breaks lines itself (the host's closing line).
std::string unmarked(std::string_view text);

} // namespace fittedlines
