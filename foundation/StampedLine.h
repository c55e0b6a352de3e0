#pragma once

#include "foundation/OutputStream.h"

namespace Common {

// The local time in the C library's `ctime` form without its line feed
// ("Fri Mar  1 09:05:07 2024"), taken from the installed clock.
string ctimeText();

// One debug-log line: "[", the time, "] ", the message and CR LF, as five writes.
void writeStampedLine(OutputStream &stream, const string &time, const char *message);

} // namespace Common
