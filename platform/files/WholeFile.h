#pragma once

// Whole-file reads and writes for the stand-ins' stores (the simulated machine's state, the
// registry, the health store). Header-only, so that the simulated library uses them without
// linking the platform layer. The rules:
// - A store is replaced, never rewritten in place: its text goes to a new file beside it (a save),
//   which is flushed to the disk and renamed over it. A reader, or a process killed at any moment,
//   finds the old file or the new one, never a part of either. A read stops at a bound.
// - A save is held by its maker from its creation, with a lock that never waits, and is 0600 until
//   flushed; then it takes the store's owner and mode. Made by root in another user's folder it is
//   that user's from its creation; one that they hold first is left for another name. A save nobody
//   holds was killed: the user's next save of the store removes it.
// - A replaced file keeps its mode, and its owner and group where the process may give them (a
//   member may give the group). A new one takes the mode that the umask leaves of 0666, and the
//   folder's group where that group may write the folder (not sticky: the group may replace the file
//   there anyway), as a set-group-id folder gives it; made by root in another user's folder, that
//   folder's owner and group.
// - Every path goes through guardPath: a link of the user's own (or root's) leads to the store,
//   which is replaced while the link stays; a link of another user makes the store unusable. A store
//   is a regular file: a device, FIFO or folder is never read, waited on or renamed over, nor, in a
//   sticky folder that others can write, another user's file replaced.

#include "platform/files/GuardedPath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <compare>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <stdio.h>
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
    // Why it was not read, in one line that names the path; empty when read, missing or too large.
    std::string problem;
    // The errno that stands for the problem, or for the missing file.
    int error = 0;
    // The owner of the file that was opened, as its descriptor tells it (not a name that another
    // file may have taken since); -1 when nothing was opened.
    uid_t owner = static_cast<uid_t>(-1);
    // Which file was opened (device and inode), so that a caller can tell whether the name still
    // holds it; 0 when nothing was opened.
    dev_t device = 0;
    ino_t inode = 0;
};

// Reads the file opened from the checked place whole, up to a bound; the caller closes it.
// Problems name the checked path.
inline FileText readOpenedFile(int descriptor, const GuardedPath &file, std::size_t limit)
{
    FileText result;
    // A regular file tells its size: one past the bound is refused without reading it.
    struct stat status {};
    const bool known = ::fstat(descriptor, &status) == 0;
    if (known) {
        result.owner = status.st_uid;
        result.device = status.st_dev;
        result.inode = status.st_ino;
    }
    if (known && static_cast<std::uintmax_t>(status.st_size) > limit) {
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
            if (count < 0) {
                result.error = errno;
                result.problem = file.path() + ": " + std::strerror(errno);
            }
            break;
        }
        text.append(chunk, static_cast<std::size_t>(count));
        if (text.size() > limit) {
            result.tooLarge = true;
            break;
        }
    }
    if (result.read)
        result.text = std::move(text);
    return result;
}

// Reads the checked file whole, up to a bound, without a walk: for a caller that holds the checked
// place. Problems name the checked path.
inline FileText readGuardedFile(const GuardedPath &file, std::size_t limit)
{
    std::string problem;
    const int descriptor = openGuarded(file, O_RDONLY, 0, problem);
    if (descriptor < 0) {
        FileText result;
        result.missing = errno == ENOENT;
        result.error = errno;
        if (!result.missing)
            result.problem = problem;
        return result;
    }
    FileText result = readOpenedFile(descriptor, file, limit);
    ::close(descriptor);
    return result;
}

inline FileText readWholeFile(const std::string &path, std::size_t limit)
{
    const Guarded guarded = guardPath(path, MakeFolders::No);
    if (!guarded.path) {
        FileText result;
        result.missing = guarded.error == ENOENT;
        result.error = guarded.error;
        if (!result.missing)
            result.problem = guarded.problem;
        return result;
    }
    FileText result = readGuardedFile(*guarded.path, limit);
    // Named as the caller named it.
    const std::string checked = guarded.path->path();
    if (result.problem.compare(0, checked.size(), checked) == 0)
        result.problem = path + result.problem.substr(checked.size());
    return result;
}

// Why a file that its reader needs was not read, in one line that names the path and the reason.
inline std::string unreadReason(const FileText &text, const std::string &path)
{
    if (!text.problem.empty())
        return text.problem;
    return path + ": cannot be read" + (text.missing ? std::string(": ") + std::strerror(ENOENT) : std::string());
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

// Which file a name held when it was read or written: a caller that later writes or removes the
// name checks that it still holds that file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known() const { return device != 0 || inode != 0; }
    auto operator<=>(const FileIdentity &) const = default;
};

namespace detail {

// The new file of a save is "NAME.saving-" and a tag beside the store, held under an exclusive lock
// from its creation until it is renamed or removed: one that nobody holds was left by a save that
// was killed. The tag is twelve random letters and four that check them against the name, so that
// the clean-up takes no name a user chose ("NAME.saving-backup"). A long store name is cut so that
// the whole name fits the 255 bytes a file name may have.
constexpr std::string_view savingInfix = ".saving-";
constexpr std::size_t savingRandomLength = 12;
constexpr std::size_t savingCheckLength = 4;
constexpr std::size_t longestName = 255;
constexpr std::string_view savingLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

inline std::string savingPrefix(const std::string &storeName)
{
    const std::size_t room = longestName - savingInfix.size() - savingRandomLength - savingCheckLength;
    return storeName.substr(0, room) + std::string(savingInfix);
}

// Four letters that depend on every byte of the prefix and the random part.
inline std::string savingCheck(std::string_view prefixAndRandom)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : prefixAndRandom)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    std::string check;
    for (std::size_t i = 0; i < savingCheckLength; ++i, hash /= savingLetters.size())
        check += savingLetters[hash % savingLetters.size()];
    return check;
}

inline bool isSavingName(const std::string &name, const std::string &prefix)
{
    if (name.size() != prefix.size() + savingRandomLength + savingCheckLength ||
        name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string_view tag = std::string_view(name).substr(prefix.size());
    if (tag.find_first_not_of(savingLetters) != std::string_view::npos)
        return false;
    const std::size_t checkAt = prefix.size() + savingRandomLength;
    return savingCheck(std::string_view(name).substr(0, checkAt)) == name.substr(checkAt);
}

// The held file is still the one at the name in the folder: not renamed or removed since it was
// opened.
inline bool stillAt(int descriptor, int folder, const std::string &name)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

inline bool stillAt(int descriptor, const GuardedPath &path)
{
    return stillAt(descriptor, path.folder, path.name);
}

// The names in the store's folder that a save of this store could have made.
inline std::vector<std::string> savingNames(const GuardedPath &store)
{
    std::vector<std::string> names;
    const int listing = ::openat(store.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (folder == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    const std::string prefix = savingPrefix(store.name);
    while (const dirent *entry = ::readdir(folder)) {
        if (isSavingName(entry->d_name, prefix))
            names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

// Removes this run's own new file, which it holds: made by root in another user's folder it is that
// user's, so removeGuarded's owner rule does not fit it.
inline void removeOwnSave(int descriptor, const GuardedPath &saving)
{
    if (stillAt(descriptor, saving))
        ::unlinkat(saving.folder, saving.name.c_str(), 0);
    ::close(descriptor);
}

// A seed for the tags of save names, different in each process and for each caller.
inline unsigned long long savingSeed(const void *caller)
{
    return static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<unsigned long long>(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(caller);
}

// A new name for a save of the store, the seed moved on.
inline std::string savingName(const std::string &prefix, unsigned long long &seed)
{
    std::string name = prefix;
    for (std::size_t i = 0; i < savingRandomLength; ++i, seed = seed * 6364136223846793005ULL + 1442695040888963407ULL)
        name += savingLetters[(seed >> 33) % savingLetters.size()];
    return name + savingCheck(name);
}

// The mode that the umask leaves of 0666, as a file made with it would have. Read from the process's
// status: asking umask() sets it, for every thread, until it is set back. 0644 where the status
// does not tell.
inline mode_t newFileMode()
{
    char status[4096] = {};
    const int descriptor = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    const ssize_t count = descriptor < 0 ? -1 : ::read(descriptor, status, sizeof status - 1);
    if (descriptor >= 0)
        ::close(descriptor);
    // The umask's line comes early, within the first page.
    const char *line = count > 0 ? std::strstr(status, "\nUmask:") : nullptr;
    if (line == nullptr)
        return 0644;
    return 0666 & ~static_cast<mode_t>(std::strtoul(line + 8, nullptr, 8));
}

// Creates and locks the new file of a save, for the process alone: the caller gives it its mode.
// -1 when the folder takes no new file.
inline int createSavingFile(const GuardedPath &store, GuardedPath &saving, NewFileOwner owner)
{
    auto seed = savingSeed(&saving);
    const std::string prefix = savingPrefix(store.name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        saving = store.sibling(savingName(prefix, seed));
        std::string problem;
        // Made for the run alone until it holds it: a user who could open it first could hold its
        // lock, and the run waits for nobody on a file of its own. One that turns out held (the
        // folder's owner, or a cleaner that took it for abandoned) is passed over as a taken name.
        const int descriptor = openGuarded(saving, O_RDWR | O_CREAT | O_EXCL, 0600, problem, false, owner);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            return -1;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && stillAt(descriptor, saving))
            return descriptor;
        removeOwnSave(descriptor, saving);
    }
    return -1;
}

// Whether the store may be replaced: absent, or a regular file that the process may write and that
// mayReplace allows. Sets errno when not.
inline bool replaceable(const GuardedPath &store, struct stat &existing, bool &exists)
{
    exists = ::fstatat(store.folder, store.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists)
        return errno == ENOENT;
    if (!S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (::faccessat(store.folder, store.name.c_str(), W_OK, 0) != 0)
        return false;
    if (!mayReplace(store)) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Writes the text to a new save of the store and flushes it to the disk, then gives it its owner and
// mode (`prepare`) and puts it in place with `settle` (a rename). The save is held until then, so no
// cleaner takes it for abandoned, and removed when anything fails. False with errno. `identity`,
// when given, is the file written, as its own descriptor tells it.
template <typename Prepare, typename Settle>
bool writeSave(const GuardedPath &store, std::string_view text, NewFileOwner owner, Prepare prepare, Settle settle,
               FileIdentity *identity)
{
    GuardedPath saving;
    const int descriptor = createSavingFile(store, saving, owner);
    if (descriptor < 0)
        return false;
    bool written = writeAll(descriptor, text);
    written = ::fsync(descriptor) == 0 && written && prepare(descriptor);
    struct stat status {};
    written = (identity == nullptr || ::fstat(descriptor, &status) == 0) && written;
    if (identity != nullptr)
        *identity = {status.st_dev, status.st_ino};
    if (!written || !settle(saving)) {
        const int error = errno;
        removeOwnSave(descriptor, saving);
        errno = error;
        return false;
    }
    ::close(descriptor);
    return true;
}

} // namespace detail

// Removes the saves of this store that were killed before their rename: only a regular file of this
// user (openGuarded and removeGuarded look before anything could wait), and only one that nobody
// holds.
inline void removeAbandonedSaves(const GuardedPath &store)
{
    for (const std::string &name : detail::savingNames(store)) {
        const GuardedPath saving = store.sibling(name);
        struct stat status {};
        if (::fstatat(saving.folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid())
            continue;
        std::string ignored;
        const int descriptor = openGuarded(saving, O_RDONLY, 0, ignored);
        if (descriptor < 0)
            continue;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && detail::stillAt(descriptor, saving))
            removeGuarded(saving);
        ::close(descriptor);
    }
}

// Replaces the checked file's content by the text, as one step, without a walk: for a caller that
// holds the checked place. False with errno, the old file untouched, when the folder takes no new
// file, the text cannot be written whole, or the file exists and is not a regular file the process
// may replace (a store that its owner made read-only stays as it is). A new file made by root in
// another user's folder is that folder's owner's unless `owner` keeps it root's; a replaced one
// keeps its owner. Saves of this store that were killed are left to removeAbandonedSaves. `written`,
// when given, is the file now at the name.
inline bool replaceGuardedFile(const GuardedPath &store, std::string_view text,
                               NewFileOwner owner = NewFileOwner::FolderOwner, FileIdentity *written = nullptr)
{
    struct stat existing {};
    bool exists = false;
    if (!detail::replaceable(store, existing, exists))
        return false;
    const auto keepOwnerAndMode = [&](int descriptor) {
        struct stat folder {};
        if (!exists && ::fstat(store.folder, &folder) == 0 && (folder.st_mode & (S_IWGRP | S_ISVTX)) == S_IWGRP)
            [[maybe_unused]] const int grouped = ::fchown(descriptor, static_cast<uid_t>(-1), folder.st_gid);
        if (!exists)
            return ::fchmod(descriptor, detail::newFileMode()) == 0;
        // Only root may give a file away: anyone else's save of another user's store leaves it the
        // saver's, in the store's group where the saver is a member, so that a group's shared store
        // stays the group's. The mode comes after the owner, whose change clears the set-id bits.
        const bool ownerKept = ::fchown(descriptor, existing.st_uid, existing.st_gid) == 0;
        if (!ownerKept)
            [[maybe_unused]] const int grouped = ::fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid);
        return (ownerKept || ::geteuid() != 0) && ::fchmod(descriptor, existing.st_mode & 07777) == 0;
    };
    return detail::writeSave(
        store, text, owner, keepOwnerAndMode, [&](const GuardedPath &saving) { return renameGuarded(saving, store); },
        written);
}

// Replaces the file's content by the text, as one step (replaceGuardedFile), after a walk to it and
// the removal of this store's saves that were killed. False with errno also when the path is
// unusable (guardPath). With MakeFolders::Yes, missing folders on the way are made.
inline bool replaceWholeFile(const std::string &path, std::string_view text, MakeFolders make = MakeFolders::No)
{
    Guarded guarded = guardPath(path, make);
    if (!guarded.path) {
        errno = guarded.error;
        return false;
    }
    removeAbandonedSaves(*guarded.path);
    return replaceGuardedFile(*guarded.path, text);
}

} // namespace files
