/*
 * Looks a code up among the overrides first and asks the C library only when there is none. The
 * overrides are shared by all threads under one lock.
 */
#include "platform/kernel/SystemMessage.h"

#include <cstring>
#include <map>
#include <mutex>

namespace kernel {
namespace {
std::mutex overridesGuard;
std::map<std::uint32_t, std::string> overrides;
} // namespace

std::optional<std::string> systemMessage(std::uint32_t code)
{
    {
        std::lock_guard lock(overridesGuard);
        // The text is copied while the lock is held, since another thread may replace or erase the
        // entry right after.
        if (const auto entry = overrides.find(code); entry != overrides.end())
            return entry->second;
    }
    // The plain description, independent of the locale, and null for an unknown code.
    if (const char *text = strerrordesc_np(static_cast<int>(code)))
        return std::string(text);
    return std::nullopt;
}

void setSystemMessage(std::uint32_t code, std::optional<std::string> text)
{
    std::lock_guard lock(overridesGuard);
    if (text) {
        overrides[code] = std::move(*text);
    } else {
        // Erasing a code that has no override changes nothing.
        overrides.erase(code);
    }
}

} // namespace kernel
