#pragma once

#include "platform/files/Environment.h"
#include "platform/files/GuardedPath.h"
#include "platform/files/WindowsPath.h"

#include <filesystem>
#include <string>
#include <system_error>

// The system drive's "\zovsystem\log\" folder, where the engine keeps its logs and its record of
// paused controllers, as a Windows path; its missing folders are made only when the drive is there.
// Header-only, so that the host, which keeps runs that share the folder apart, finds the same one.
struct EngineFolder {
    std::string windowsPath;
    files::MakeFolders make;
};

inline EngineFolder engineLogFolder()
{
    const std::string drive = files::readEnvironmentVariable("SYSTEMDRIVE", "C:");
    std::error_code failure;
    const files::MakeFolders make = std::filesystem::is_directory(files::nativePath(drive), failure)
                                        ? files::MakeFolders::Yes
                                        : files::MakeFolders::No;
    return {drive + "\\zovsystem\\log\\", make};
}
