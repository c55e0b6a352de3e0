#include "HostSettings.h"

#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <charconv>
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

std::string absolute(const std::string &path)
{
    std::error_code failure;
    const std::filesystem::path made = std::filesystem::absolute(path, failure);
    return failure ? path : made.lexically_normal().string();
}

std::string userStateFolder()
{
    if (std::optional<std::string> state = variable("XDG_STATE_HOME"))
        return *state;
    if (std::optional<std::string> home = variable("HOME"))
        return *home + "/.local/state";
    return "/tmp";
}

// The component reads the drive root and the health store from the environment after the host
// has entered the package folder: both are set there as absolute paths. The drive root is set
// even when it comes from the default, which a relative HOME or XDG_STATE_HOME would make relative.
void anchorComponentPaths()
{
    ::setenv("KIVA_DRIVE_ROOT", absolute(files::driveRoot()).c_str(), 1);
    if (const std::optional<std::string> health = variable("KIVA_HEALTH_FILE"))
        ::setenv("KIVA_HEALTH_FILE", absolute(*health).c_str(), 1);
}

// Whole seconds only: a sign, a fraction, an exponent or a number past the longest wait is refused,
// so that no wait is cut to none or grows to centuries.
std::optional<std::chrono::seconds> lockWait(const std::string &text)
{
    unsigned long long seconds = 0;
    const char *end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, seconds);
    if (failure != std::errc() || stop != end ||
        seconds > static_cast<unsigned long long>(HostSettings::longestLockWait.count()))
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

// The installed layout: bin/ beside lib/kiva/ and share/kiva/; the build lays out the same.
std::filesystem::path installRoot()
{
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path(".") : program.parent_path().parent_path();
}

} // namespace

HostSettings::Read HostSettings::fromEnvironment()
{
    Read read;
    HostSettings &settings = read.settings;
    if (const std::optional<std::string> wait = variable("KIVA_STATE_LOCK_WAIT")) {
        const std::optional<std::chrono::seconds> seconds = lockWait(*wait);
        if (!seconds) {
            read.problem = "KIVA_STATE_LOCK_WAIT=" + *wait + " is not a whole number of seconds from 0 to " +
                           std::to_string(longestLockWait.count());
            return read;
        }
        settings.stateLockWait = *seconds;
    }
    anchorComponentPaths();
    if (const std::optional<std::string> fleet = variable("KIVA_FLEET_FILE"))
        settings.fleetFile = absolute(*fleet);
    settings.stateFile =
        files::resolvedPath(variable("KIVA_STATE_FILE").value_or(userStateFolder() + "/kiva/fleet-state.json"));
    const std::filesystem::path root = installRoot();
    settings.packageFolder = absolute(variable("KIVA_PACKAGE_DIR").value_or((root / "share/kiva/package").string()));
    settings.componentLibrary = (root / "lib/kiva/libkiva_component.so").string();
    return read;
}
