#pragma once

#include <optional>
#include <string>

// Descriptors 0, 1 and 2 held open before the host opens any file, on the null device where they
// were closed: a file that the run opens would otherwise take one of them, and what is meant for
// the screen would be written into it (and read back by the log follower). A closed standard output
// is said once on standard error, as output that cannot be written. The problem, when the null
// device cannot be opened.
std::optional<std::string> holdStandardStreams();
