#include "platform/files/FileOperations.h"
#include "platform/files/FilesControl.h"
#include "platform/files/GuardedPath.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include "platform/faults/StandInCall.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A system path checked for the operation, or the system's error for it: a missing folder is
// "path not found", a folder "access denied"; another user's link on the way, a drive path that
// climbs out of its drive, or a loop names no file this program may touch, which no caller takes
// for a file in use to retry at the next restart.
struct Checked {
    std::optional<GuardedPath> path;
    std::uint32_t error = FileSuccess;
};

Checked checked(std::string_view windowsPath)
{
    Guarded guarded = guardPath(nativePath(windowsPath), MakeFolders::No);
    if (guarded.path)
        return {std::move(guarded.path), FileSuccess};
    switch (guarded.error) {
    case ENOENT:
    case ENOTDIR:
        return {std::nullopt, PathNotFound};
    case EISDIR:
        return {std::nullopt, FileAccessDenied};
    default:
        return {std::nullopt, NameNotResolved};
    }
}

// The named file's own status, links not followed; nullopt when there is none.
std::optional<struct stat> statusOf(const GuardedPath &path)
{
    struct stat status {};
    if (::fstatat(path.folder, path.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return status;
}

// Only a regular file is copied, replaced, deleted or renamed: a FIFO or a device is not opened,
// and another user's file in a sticky folder that others can write is left to that user.
std::uint32_t checkTouchable(const GuardedPath &path, const struct stat &status)
{
    if (!S_ISREG(status.st_mode) || !mayReplace(path))
        return CannotAccessFile;
    return FileSuccess;
}

bool copyBytes(int from, int to)
{
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count == 0;
        if (!writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(count))))
            return false;
    }
}

// Opens the checked file; the descriptor is closed with the object.
struct OpenFile {
    int descriptor = -1;
    int error = 0;
    OpenFile(const GuardedPath &path, int flags, mode_t mode)
    {
        std::string problem;
        descriptor = openGuarded(path, flags, mode, problem);
        error = descriptor < 0 ? errno : 0;
    }
    ~OpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
};

} // namespace

std::uint32_t copyFile(std::string_view source, std::string_view destination, bool failIfExists)
{
    const faults::StandInCall call("files.copy", destination);
    if (call.fault())
        return *call.fault();
    const Checked from = checked(source);
    if (!from.path)
        return from.error;
    const std::optional<struct stat> sourceStatus = statusOf(*from.path);
    if (!sourceStatus)
        return FileNotFound;
    const Checked to = checked(destination);
    if (!to.path)
        return to.error;
    const std::optional<struct stat> existing = statusOf(*to.path);
    if (existing && failIfExists)
        return FileExists;
    if (const std::uint32_t refused = existing ? checkTouchable(*to.path, *existing) : FileSuccess; refused)
        return refused;
    if (control::isInUse(destination))
        return SharingViolation;
    if (existing && existing->st_dev == sourceStatus->st_dev && existing->st_ino == sourceStatus->st_ino)
        return FileAccessDenied;
    const OpenFile in(*from.path, O_RDONLY, 0);
    if (in.descriptor < 0)
        return in.error == EACCES ? FileAccessDenied : CannotAccessFile;
    // A file that is there keeps its owner and mode; a new one takes the source's mode.
    const OpenFile out(*to.path, O_WRONLY | O_CREAT | O_TRUNC, sourceStatus->st_mode & 0777);
    if (out.descriptor < 0)
        return out.error == EACCES ? FileAccessDenied : CannotAccessFile;
    return copyBytes(in.descriptor, out.descriptor) ? FileSuccess : FileAccessDenied;
}

std::uint32_t deleteFile(std::string_view path)
{
    const faults::StandInCall call("files.delete", path);
    if (call.fault())
        return *call.fault();
    const Checked file = checked(path);
    if (!file.path)
        return file.error;
    const std::optional<struct stat> status = statusOf(*file.path);
    if (!status)
        return FileNotFound;
    if (const std::uint32_t refused = checkTouchable(*file.path, *status); refused)
        return refused;
    if (control::isInUse(path))
        return SharingViolation;
    return ::unlinkat(file.path->folder, file.path->name.c_str(), 0) == 0 ? FileSuccess : FileAccessDenied;
}

std::uint32_t moveFile(std::string_view from, std::string_view to)
{
    const faults::StandInCall call("files.move", from);
    if (call.fault())
        return *call.fault();
    const Checked source = checked(from);
    if (!source.path)
        return source.error;
    const std::optional<struct stat> status = statusOf(*source.path);
    if (!status)
        return FileNotFound;
    const Checked target = checked(to);
    if (!target.path)
        return target.error;
    if (statusOf(*target.path))
        return AlreadyExists;
    if (const std::uint32_t refused = checkTouchable(*source.path, *status); refused)
        return refused;
    if (control::isInUse(from))
        return SharingViolation;
    // The new name is taken by no one between the look and the rename.
    if (::renameat2(source.path->folder, source.path->name.c_str(), target.path->folder, target.path->name.c_str(),
                    RENAME_NOREPLACE) == 0)
        return FileSuccess;
    return errno == EEXIST ? AlreadyExists : FileAccessDenied;
}

std::string uniqueFileName(std::string_view folder, std::string_view stem, std::string_view extension)
{
    const faults::StandInCall call("files.uniqueName", folder);
    if (call.fault())
        return {};
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '\\')
        prefix += '\\';
    prefix += stem;
    for (unsigned number = 1;; ++number) {
        const std::string candidate = prefix + "~" + std::to_string(number) + std::string(extension);
        // Any name that is there, a dangling link too, is taken.
        struct stat taken {};
        if (::lstat(nativePath(candidate).c_str(), &taken) == 0)
            continue;
        const Checked name = checked(candidate);
        if (!name.path)
            return {};
        const OpenFile made(*name.path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (made.descriptor >= 0)
            return candidate;
        if (made.error != EEXIST)
            return {};
    }
}

bool writeTextFile(std::string_view windowsPath, std::string_view text)
{
    const Checked file = checked(windowsPath);
    if (!file.path)
        return false;
    const OpenFile out(*file.path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    return out.descriptor >= 0 && writeAll(out.descriptor, text);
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
