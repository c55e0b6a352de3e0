#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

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

std::string stateFolder()
{
    if (const char *state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0')
        return state;
    if (const char *home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/state";
    return "/tmp";
}

} // namespace

std::string driveRoot()
{
    if (const char *root = std::getenv("KIVA_DRIVE_ROOT"); root != nullptr && *root != '\0')
        return root;
    return stateFolder() + "/kiva/drives";
}

std::string nativePath(std::string_view windowsPath)
{
    if (!startsWithDrive(windowsPath))
        return withSlashes(windowsPath);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(windowsPath[0])));
    const std::string drive = driveRoot() + '/' + letter;
    std::error_code ignored;
    std::filesystem::create_directories(drive, ignored);
    return drive + withSlashes(windowsPath.substr(2));
}

bool createFolder(std::string_view windowsPath)
{
    return mkdir(nativePath(windowsPath).c_str(), 0777) == 0;
}

} // namespace files
