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

string xmlEscaped(const string &text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char *p = text.c_str(); *p != '\0'; ++p) {
        const char *entity = entityOf(*p);
        if (entity != nullptr)
            escaped += entity;
        else
            escaped += *p;
    }
    return string(escaped.c_str(), static_cast<int>(escaped.size()));
}

} // namespace Common
