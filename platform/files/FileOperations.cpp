#include "platform/files/FileOperations.h"
#include "platform/files/FilesControl.h"
#include "platform/files/WindowsPath.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace files {

namespace {

namespace fs = std::filesystem;

struct InUse {
    std::mutex mutex;
    std::set<std::string> paths; // native
};

InUse &inUse()
{
    static InUse instance;
    return instance;
}

bool folderOfExists(const fs::path &file)
{
    std::error_code error;
    return fs::is_directory(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
}

// The error of a file that must exist and not be a folder.
std::uint32_t checkExistingFile(const fs::path &file)
{
    std::error_code error;
    if (!folderOfExists(file))
        return PathNotFound;
    if (!fs::exists(file, error))
        return FileNotFound;
    return fs::is_directory(file, error) ? FileAccessDenied : FileSuccess;
}

} // namespace

std::uint32_t copyFile(std::string_view source, std::string_view destination, bool failIfExists)
{
    const fs::path from = nativePath(source);
    const fs::path to = nativePath(destination);
    if (const std::uint32_t error = checkExistingFile(from); error != FileSuccess)
        return error;
    std::error_code error;
    if (!folderOfExists(to))
        return PathNotFound;
    if (fs::exists(to, error) && failIfExists)
        return FileExists;
    if (fs::is_directory(to, error))
        return FileAccessDenied;
    if (control::isInUse(destination))
        return SharingViolation;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return error ? FileAccessDenied : FileSuccess;
}

std::uint32_t deleteFile(std::string_view path)
{
    const fs::path file = nativePath(path);
    if (const std::uint32_t error = checkExistingFile(file); error != FileSuccess)
        return error;
    if (control::isInUse(path))
        return SharingViolation;
    std::error_code error;
    fs::remove(file, error);
    return error ? FileAccessDenied : FileSuccess;
}

std::uint32_t moveFile(std::string_view from, std::string_view to)
{
    const fs::path source = nativePath(from);
    const fs::path target = nativePath(to);
    std::error_code error;
    if (!folderOfExists(source))
        return PathNotFound;
    if (!fs::exists(source, error))
        return FileNotFound;
    if (!folderOfExists(target))
        return PathNotFound;
    if (fs::exists(target, error))
        return AlreadyExists;
    if (control::isInUse(from))
        return SharingViolation;
    fs::rename(source, target, error);
    return error ? FileAccessDenied : FileSuccess;
}

std::string uniqueFileName(std::string_view folder, std::string_view stem, std::string_view extension)
{
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '\\')
        prefix += '\\';
    prefix += stem;
    for (unsigned number = 1;; ++number) {
        const std::string candidate = prefix + "~" + std::to_string(number) + std::string(extension);
        std::error_code error;
        if (fs::exists(nativePath(candidate), error))
            continue;
        std::ofstream(nativePath(candidate));
        return candidate;
    }
}

namespace control {

void markInUse(std::string_view path)
{
    std::lock_guard lock(inUse().mutex);
    inUse().paths.insert(fs::path(nativePath(path)).lexically_normal().string());
}

void unmarkInUse(std::string_view path)
{
    std::lock_guard lock(inUse().mutex);
    inUse().paths.erase(fs::path(nativePath(path)).lexically_normal().string());
}

bool isInUse(std::string_view path)
{
    std::lock_guard lock(inUse().mutex);
    return inUse().paths.contains(fs::path(nativePath(path)).lexically_normal().string());
}

void clearInUse()
{
    std::lock_guard lock(inUse().mutex);
    inUse().paths.clear();
}

} // namespace control

} // namespace files
