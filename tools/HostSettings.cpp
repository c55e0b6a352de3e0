#include "HostSettings.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::optional<std::string> variable(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

std::string userStateFolder()
{
    if (std::optional<std::string> state = variable("XDG_STATE_HOME"))
        return *state;
    if (std::optional<std::string> home = variable("HOME"))
        return *home + "/.local/state";
    return "/tmp";
}

// The installed layout: bin/ beside lib/kiva/ and share/kiva/; the build lays out the same.
std::filesystem::path installRoot()
{
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path(".") : program.parent_path().parent_path();
}

} // namespace

HostSettings HostSettings::fromEnvironment()
{
    HostSettings settings;
    settings.fleetFile = variable("KIVA_FLEET_FILE");
    settings.stateFile = variable("KIVA_STATE_FILE").value_or(userStateFolder() + "/kiva/fleet-state.json");
    if (const std::optional<std::string> wait = variable("KIVA_STATE_LOCK_WAIT"))
        settings.stateLockWait = std::chrono::seconds(std::strtoul(wait->c_str(), nullptr, 10));
    const std::filesystem::path root = installRoot();
    settings.packageFolder = variable("KIVA_PACKAGE_DIR").value_or((root / "share/kiva/package").string());
    settings.componentLibrary = (root / "lib/kiva/libkiva_component.so").string();
    return settings;
}
