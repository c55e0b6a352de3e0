/*
 * Expands percent references in a text from left to right, taking values from the process
 * environment or a small table of defaults. The expansion cuts out each name between two percent
 * signs and asks one lookup for it; inserted values are not scanned again. The system folder goes
 * through the same expansion, so it follows a changed SystemRoot.
 */
#include "platform/files/EnvironmentStrings.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace files {

namespace {

struct Default {
    const char *name;
    const char *value;
};

// Names must be upper case here, since the lookup compares them with the upper-cased request.
constexpr Default systemDefaults[] = {
    {"SYSTEMDRIVE", "C:"},
    {"SYSTEMROOT", "C:\\Windows"},
    {"ALLUSERSPROFILE", "C:\\ProgramData"},
    {"PROGRAMFILES", "C:\\Program Files"},
};

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// An exact match wins over one that differs only in case, and the defaults come last. A variable
// set to an empty text counts as set and hides its default.
std::optional<std::string> lookUp(std::string_view name)
{
    // A name holding "=" could otherwise match across an entry's name and value in the scan below.
    if (name.empty() || name.find('=') != std::string_view::npos)
        return std::nullopt;
    if (const char *value = std::getenv(std::string(name).c_str()); value != nullptr)
        return std::string(value);
    const std::string wanted = upper(name) + "=";
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (upper(std::string_view(*entry).substr(0, wanted.size())) == wanted)
            return std::string(*entry + wanted.size());
    for (const Default &fallback : systemDefaults)
        if (upper(name) == fallback.name)
            return std::string(fallback.value);
    return std::nullopt;
}

} // namespace

std::string expandEnvironmentStrings(std::string_view text)
{
    std::string result;
    while (!text.empty()) {
        const std::size_t open = text.find('%');
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            result.append(text);
            break;
        }
        result.append(text.substr(0, open));
        if (const std::optional<std::string> value = lookUp(text.substr(open + 1, close - open - 1))) {
            result.append(*value);
            text.remove_prefix(close + 1);
        } else {
            // The first "%" stays and the second may open the next reference, as the system does.
            result.append(text.substr(open, close - open));
            // In "%NOPE%TEMP%" with NOPE unset, "%NOPE" is copied and "%TEMP%" remains to be
            // expanded.
            text.remove_prefix(close);
        }
    }
    return result;
}

std::string systemDirectory()
{
    return expandEnvironmentStrings("%SystemRoot%") + "\\system32";
}

} // namespace files
