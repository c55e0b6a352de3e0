#include "foundation/XmlEscape.h"

#include <string>

namespace Common {

namespace {

const char *entityOf(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    default:
        return nullptr;
    }
}

} // namespace

std::string xmlEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const char *entity = entityOf(c);
        if (entity != nullptr)
            escaped += entity;
        else
            escaped += c;
    }
    return escaped;
}

string xmlEscaped(const string &text)
{
    const std::string escaped = xmlEscaped(std::string_view(text.c_str()));
    return string(escaped.c_str(), static_cast<int>(escaped.size()));
}

} // namespace Common
