#pragma once

#include <string>

// The text without the prefix when it begins with it (found becomes true), else the whole text
// (found becomes false).
std::string stripPrefix(const std::string &text, const std::string &prefix, bool *found = nullptr);
std::string replaceChar(std::string text, char from, char to);
// The installed clock's local time in the strftime format, at most 99 characters.
std::string localTimeText(const char *format);
// The local time as the report and the engine log show it: "%d %b %Y - %X".
std::string timestampText();
