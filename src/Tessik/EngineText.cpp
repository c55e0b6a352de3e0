/*
 * Text helpers that work on copies and leave the caller's string unchanged, and the installed
 * clock's local time as text.
 */
#include "src/Tessik/EngineText.h"

#include "foundation/Clock.h"
#include "foundation/Time.h"

#include <algorithm>
#include <chrono>

std::string stripPrefix(const std::string &text, const std::string &prefix, bool *found)
{
    // A text shorter than the prefix compares unequal, so `substr` never gets an offset past the
    // end.
    const bool starts = text.compare(0, prefix.size(), prefix) == 0;
    if (found != nullptr)
        *found = starts;
    return starts ? text.substr(prefix.size()) : text;
}

std::string replaceChar(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

std::string localTimeText(const char *format)
{
    const auto now = Common::Clock::current().now();
    const std::tm local = Common::time::toLocalTime(Common::wallSeconds(now));
    char text[100];
    // `strftime` answers 0 when the text and its terminator do not fit, so a too long result comes
    // back empty, not cut.
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::string timestampText()
{
    return localTimeText("%d %b %Y - %X");
}
