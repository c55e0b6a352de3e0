#include "platform/files/WindowsPath.h"
#include "platform/files/GuardedPath.h"

#include "platform/faults/StandInCall.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

bool startsWithDrive(std::string_view path)
{
    const bool letter = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    return letter && (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

std::string withSlashes(std::string_view path)
{
    std::string converted(path);
    std::replace(converted.begin(), converted.end(), '\\', '/');
    return converted;
}

// The part after the drive letter with "." and ".." taken within the drive and empty names
// dropped; nullopt when ".." would climb above the drive's root.
std::optional<std::string> withinDrive(std::string_view rest)
{
    std::vector<std::string_view> names;
    while (!rest.empty()) {
        const std::size_t separator = rest.find_first_of("\\/");
        const std::string_view name = rest.substr(0, separator);
        rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
        if (name.empty() || name == ".")
            continue;
        if (name != "..") {
            names.push_back(name);
            continue;
        }
        if (names.empty())
            return std::nullopt;
        names.pop_back();
    }
    std::string path;
    for (const std::string_view name : names)
        path.append("/").append(name);
    return path;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool makeFolder(const GuardedPath &path)
{
    if (::mkdirat(path.folder, path.name.c_str(), 0777) != 0)
        return false;
    const int made = ::openat(path.folder, path.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made >= 0) {
        detail::shareFolderOwner(made, path.folder);
        ::close(made);
    }
    return true;
}

// The folder and those missing on the way, made through the guarded walk; true when it is there.
bool makeFolders(const std::string &native)
{
    const Guarded guarded = guardPath(withoutTrailingSlashes(native), MakeFolders::Yes);
    if (!guarded.path)
        return guarded.error == EISDIR;
    return makeFolder(*guarded.path);
}

} // namespace

std::optional<std::string> userStateFolder()
{
    if (const char *state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0')
        return state;
    if (const char *home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/state";
    // Never a shared folder such as /tmp, which any user could make first and fill with links.
    const passwd *user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/')
        return std::nullopt;
    return std::string(user->pw_dir) + "/.local/state";
}

std::string driveRoot()
{
    if (const char *root = std::getenv("KIVA_DRIVE_ROOT"); root != nullptr && *root != '\0')
        return root;
    const std::optional<std::string> state = userStateFolder();
    return state ? *state + "/kiva/drives" : std::string();
}

std::string nativePath(std::string_view windowsPath)
{
    if (!startsWithDrive(windowsPath))
        return withSlashes(windowsPath);
    const std::string root = driveRoot();
    const std::optional<std::string> rest = withinDrive(windowsPath.substr(2));
    // No drive root is known, or the path climbs out of its drive: no file is named.
    if (root.empty() || !rest)
        return {};
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(windowsPath[0])));
    const std::string drive = root + '/' + letter;
    // The drive is there at every call after the first: one look, rather than a walk per call
    // (a run maps its paths many times). Only a missing one is made, through the guarded walk.
    struct stat status {};
    if (::stat(drive.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        makeFolders(drive);
    return drive + *rest;
}

std::string shownPath(std::string_view windowsPath)
{
    const std::string native = nativePath(windowsPath);
    if (native.empty() || native.front() == '/')
        return native;
    char current[PATH_MAX];
    if (::getcwd(current, sizeof current) == nullptr || current[0] != '/')
        return native;
    return std::string(current) + "/" + native;
}

bool createFolder(std::string_view windowsPath)
{
    const faults::StandInCall call("files.createFolder", windowsPath);
    if (call.fault())
        return false;
    const Guarded guarded = guardPath(withoutTrailingSlashes(nativePath(windowsPath)), MakeFolders::No);
    return guarded.path && makeFolder(*guarded.path);
}

bool createFolders(std::string_view windowsPath)
{
    const faults::StandInCall call("files.createFolder", windowsPath);
    if (call.fault())
        return false;
    return makeFolders(nativePath(windowsPath));
}

} // namespace files
