#pragma once

#include <string>
#include <vector>

namespace kernel {

// Stands in for the system's query of the process's command line: one wide text for every module
// of the process. It is the line a host set (ProcessControl.h), else the arguments the process
// was started with, joined as below; text that is not UTF-8 becomes U+FFFD.
std::u16string processCommandLine();

// Joins the arguments so that the system's split gives them back: the program in quotes when it
// holds a blank (a quote cannot be part of it and is left out), every other argument in quotes when
// it is empty or holds a blank or a quote, with a backslash before each quote and the backslashes
// that precede a quote doubled.
std::string joinCommandLine(const std::vector<std::string> &arguments);

} // namespace kernel
