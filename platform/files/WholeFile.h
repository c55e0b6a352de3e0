#pragma once

// Whole-file reads and writes for the stand-ins' stores (the simulated machine's state, the
// registry, the health store). Header-only, so that the simulated library uses them without
// linking the platform layer.
//
// A store is replaced, never rewritten in place: the text goes to a new file in the same folder,
// which is flushed to the disk and renamed over the old one. A process killed at any moment, or a
// reader at the same time, finds the old file or the new one, never a part of either. A read stops
// at a bound, so that a path such as /dev/zero cannot make a reader take memory without end.
//
// A store reached through a symbolic link is the link's target: the target is replaced and the
// link stays. A replaced file keeps its mode, and its owner and group where the process may give
// them (a run as root over a user's store leaves it the user's); a new file takes the mode that
// the umask leaves of 0666. The new file of a save that was killed before its rename is removed
// by the next save of the same store.

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

// A file read whole, up to a bound.
struct FileText {
    // Opened and read to its end within the bound.
    bool read = false;
    // There is no file at the path: a store that was never written.
    bool missing = false;
    // It holds more bytes than the bound; nothing of it is kept.
    bool tooLarge = false;
    std::string text;
};

inline FileText readWholeFile(const std::string &path, std::size_t limit)
{
    FileText result;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        result.missing = errno == ENOENT;
        return result;
    }
    // A regular file tells its size: one past the bound is refused without reading it.
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > limit) {
        ::close(descriptor);
        result.tooLarge = true;
        return result;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            result.read = count == 0;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(count));
        if (text.size() > limit) {
            result.tooLarge = true;
            break;
        }
    }
    ::close(descriptor);
    if (result.read)
        result.text = std::move(text);
    return result;
}

// The file that a path names once symbolic links are followed: a store reached through a link is
// its target, and two paths to one store name the same file (and so the same lock). A link that
// points nowhere names the file that it points to. Relative paths are taken from the current folder.
inline std::string resolvedPath(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::path current = fs::absolute(path, failure);
    if (failure)
        return path;
    // The kernel's own bound on the links of one lookup.
    for (int hop = 0; hop < 40; ++hop) {
        const fs::path name = current.filename();
        if (name.empty() || name == "." || name == "..")
            return fs::weakly_canonical(current, failure).string();
        const fs::path folder = fs::weakly_canonical(current.parent_path(), failure);
        if (failure)
            return current.string();
        current = folder / name;
        if (!fs::is_symlink(fs::symlink_status(current, failure)))
            return current.string();
        const fs::path target = fs::read_symlink(current, failure);
        if (failure)
            return current.string();
        current = target.is_absolute() ? target : folder / target;
    }
    return current.string();
}

// Writes the whole text to the descriptor, going on after a short write or an interruption. False
// when a write fails.
inline bool writeAll(int descriptor, std::string_view text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

namespace detail {

// The new file of a save is "NAME.saving-XXXXXX" beside the store, held under an exclusive lock
// from its creation until it is renamed or removed: one that nobody holds was left by a save that
// was killed.
constexpr std::string_view savingInfix = ".saving-";
constexpr std::size_t savingSuffixLength = 6;

inline bool isSavingName(const std::string &name, const std::string &storeName)
{
    if (name.size() != storeName.size() + savingInfix.size() + savingSuffixLength)
        return false;
    return name.compare(0, storeName.size(), storeName) == 0 &&
           name.compare(storeName.size(), savingInfix.size(), savingInfix) == 0;
}

// The held file is still the one at the path: not renamed or removed since it was opened.
inline bool stillAt(int descriptor, const std::string &path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

inline void removeAbandonedSaves(const std::string &store)
{
    namespace fs = std::filesystem;
    const fs::path storePath(store);
    const std::string storeName = storePath.filename().string();
    std::error_code failure;
    for (fs::directory_iterator entry(storePath.parent_path(), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string path = entry->path().string();
        if (!isSavingName(entry->path().filename().string(), storeName))
            continue;
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && stillAt(descriptor, path))
            ::unlink(path.c_str());
        ::close(descriptor);
    }
}

// Creates and locks the new file of a save; the umask applies to its mode. -1 when the folder
// takes no new file.
inline int createSavingFile(const std::string &store, std::string &path)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<unsigned long long>(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = store + std::string(savingInfix);
        for (std::size_t i = 0; i < savingSuffixLength;
             ++i, seed = seed * 6364136223846793005ULL + 1442695040888963407ULL)
            path += letters[(seed >> 33) % (sizeof letters - 1)];
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            return -1;
        // A cleaner may have taken the file for abandoned between its creation and this lock.
        if (::flock(descriptor, LOCK_EX) == 0 && stillAt(descriptor, path))
            return descriptor;
        ::close(descriptor);
    }
    return -1;
}

} // namespace detail

// Replaces the file's content by the text, as one step. False, with the old file untouched, when
// the folder takes no new file, the text cannot be written whole, or the file exists and is not
// writable (a store that its owner made read-only stays as it is).
inline bool replaceWholeFile(const std::string &path, std::string_view text)
{
    const std::string store = resolvedPath(path);
    struct stat existing {};
    const bool exists = ::stat(store.c_str(), &existing) == 0;
    if (exists && ::access(store.c_str(), W_OK) != 0)
        return false;
    detail::removeAbandonedSaves(store);
    std::string temporary;
    const int descriptor = detail::createSavingFile(store, temporary);
    if (descriptor < 0)
        return false;
    bool written = true;
    if (exists) {
        // Only root may give a file away: anyone else's save of another user's store leaves it the
        // saver's. The mode comes after the owner, whose change clears the set-id bits.
        const bool ownerKept = ::fchown(descriptor, existing.st_uid, existing.st_gid) == 0;
        written = (ownerKept || ::geteuid() != 0) && ::fchmod(descriptor, existing.st_mode & 07777) == 0;
    }
    written = written && writeAll(descriptor, text);
    written = ::fsync(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), store.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ::close(descriptor);
        return false;
    }
    // Closed after the rename: until then the file is held, so no cleaner takes it for abandoned.
    ::close(descriptor);
    return true;
}

} // namespace files
