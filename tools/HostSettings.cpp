#include "HostSettings.h"

#include "platform/files/WindowsPath.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include <limits.h>
#include <unistd.h>

namespace {

std::optional<std::string> variable(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

// A path made absolute against the folder the host started in, as text: a ".." in it stays for the
// file system to take after any link before it, as the shell takes it. None when it is relative and
// the folder the host started in is gone.
std::optional<std::string> absolute(const std::string &path)
{
    if (path.front() == '/')
        return path;
    char current[PATH_MAX];
    if (::getcwd(current, sizeof current) == nullptr || current[0] != '/')
        return std::nullopt;
    return std::string(current) + "/" + path;
}

std::string unanchored(const std::string &setting, const std::string &path)
{
    return setting + "=" + path + " is a relative path, and the folder the host started in cannot be found";
}

std::string noHome(const std::string &setting)
{
    return "no home folder is known for user " + std::to_string(::geteuid()) + ": give " + setting +
           " (or HOME or XDG_STATE_HOME)";
}

// The component reads the drive root and the health store from the environment after the host
// has entered the package folder: both are set there as absolute paths. The drive root is set
// even when it comes from the default, which a relative HOME or XDG_STATE_HOME would make relative.
std::optional<std::string> anchorComponentPaths()
{
    const std::string root = files::driveRoot();
    if (root.empty())
        return noHome("KIVA_DRIVE_ROOT");
    const std::optional<std::string> drives = absolute(root);
    if (!drives)
        return unanchored("KIVA_DRIVE_ROOT", root);
    ::setenv("KIVA_DRIVE_ROOT", drives->c_str(), 1);
    if (const std::optional<std::string> health = variable("KIVA_HEALTH_FILE")) {
        const std::optional<std::string> store = absolute(*health);
        if (!store)
            return unanchored("KIVA_HEALTH_FILE", *health);
        ::setenv("KIVA_HEALTH_FILE", store->c_str(), 1);
    }
    return std::nullopt;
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

// The path setting made absolute, or the problem said in `read`.
std::optional<std::string> anchored(const char *setting, const std::string &path, HostSettings::Read &read)
{
    std::optional<std::string> made = absolute(path);
    if (!made)
        read.problem = unanchored(setting, path);
    return made;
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
    if ((read.problem = anchorComponentPaths()))
        return read;
    if (const std::optional<std::string> fleet = variable("KIVA_FLEET_FILE")) {
        if (!(settings.fleetFile = anchored("KIVA_FLEET_FILE", *fleet, read)))
            return read;
    }
    const std::optional<std::string> state = variable("KIVA_STATE_FILE");
    const std::optional<std::string> stateFolder = files::userStateFolder();
    if (!state && !stateFolder) {
        read.problem = noHome("KIVA_STATE_FILE");
        return read;
    }
    const std::optional<std::string> stateFile =
        anchored("KIVA_STATE_FILE", state.value_or(*stateFolder + "/kiva/fleet-state.json"), read);
    if (!stateFile)
        return read;
    settings.stateFile = *stateFile;
    settings.stateFileDefault = !state;
    const std::filesystem::path root = installRoot();
    const std::optional<std::string> package = anchored(
        "KIVA_PACKAGE_DIR", variable("KIVA_PACKAGE_DIR").value_or((root / "share/kiva/package").string()), read);
    if (!package)
        return read;
    settings.packageFolder = *package;
    settings.componentLibrary = (root / "lib/kiva/libkiva_component.so").string();
    return read;
}
