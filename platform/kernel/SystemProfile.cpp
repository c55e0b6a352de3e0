/*
 * Holds one process-wide state, a profile and a table of modules with their exported functions,
 * which the queries read and the test controls change. Each of them takes the state's one lock,
 * and the profile is handed out as a copy, so a caller's copy does not follow later changes. Names
 * are lowered before they meet the table, which is itself in lower case.
 */
#include "platform/kernel/SystemControl.h"
#include "platform/kernel/SystemProfile.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace kernel {

namespace {

std::string lowerName(std::u16string_view name)
{
    std::string lower;
    // A unit beyond ASCII becomes '?', which no name in the default table contains, so such a name
    // finds nothing there.
    for (char16_t unit : name)
        lower += unit < 0x80 ? static_cast<char>(std::tolower(static_cast<unsigned char>(unit))) : '?';
    return lower;
}

std::string lowerName(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

using ModuleTable = std::map<std::string, std::set<std::string>>;

ModuleTable defaultModules()
{
    // A name added here must be in lower case, because look-ups lower only what the caller passes.
    return {{"kernel32.dll",
             {"getnativesysteminfo", "getsysteminfo", "getproductinfo", "getsystemfirmwaretable", "verifyversioninfow",
              "versetconditionmask"}},
            {"newdev.dll", {"updatedriverforplugandplaydevicesw"}}};
}

struct SystemState {
    std::mutex mutex;
    SystemProfile profile;
    ModuleTable modules = defaultModules();
};

SystemState &state()
{
    // Built at the first call, so that static initialisers of other files can already use it.
    static SystemState instance;
    return instance;
}

} // namespace

SystemProfile systemProfile()
{
    std::lock_guard lock(state().mutex);
    return state().profile;
}

bool systemModuleLoads(std::u16string_view module)
{
    std::lock_guard lock(state().mutex);
    return state().modules.count(lowerName(module)) != 0;
}

bool systemModuleExports(std::u16string_view module, std::string_view function)
{
    std::lock_guard lock(state().mutex);
    const auto found = state().modules.find(lowerName(module));
    // A removed module exports nothing, even where its functions were not removed by name.
    return found != state().modules.end() && found->second.count(lowerName(function)) != 0;
}

namespace control {

void setSystemProfile(const SystemProfile &profile)
{
    std::lock_guard lock(state().mutex);
    state().profile = profile;
}

void resetSystem()
{
    std::lock_guard lock(state().mutex);
    state().profile = SystemProfile();
    state().modules = defaultModules();
}

void removeSystemModule(std::u16string_view module)
{
    std::lock_guard lock(state().mutex);
    // The module's functions go with it; resetSystem brings both back.
    state().modules.erase(lowerName(module));
}

void removeSystemFunction(std::u16string_view module, std::string_view function)
{
    std::lock_guard lock(state().mutex);
    const auto found = state().modules.find(lowerName(module));
    if (found != state().modules.end())
        found->second.erase(lowerName(function));
}

} // namespace control

} // namespace kernel
