/*
 * Turns the installed clock's time into text and writes log lines that begin with such a text.
 */
#include "foundation/StampedLine.h"

#include "foundation/Clock.h"

#include <ctime>

namespace Common {

string ctimeText()
{
    const std::time_t now = wallSeconds(Clock::current().now());
    char text[32] = {};
    if (!ctime_r(&now, text))
        return string();
    string line(text);
    // `ctime_r` ends its text with a line feed, which is cut off here.
    return line.substr(0, line.size() - 1);
}

void writeStampedLine(OutputStream &stream, const string &time, const char *message)
{
    stream << "[" << time << "] " << message << "\r\n";
}

} // namespace Common
