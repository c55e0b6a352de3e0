#include "LogFolderLock.h"

#include "src/Tessik/EngineLogFolder.h"

#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int lockAttempts = 100;
constexpr std::string_view lockExtension = ".lock";

// The walk to the folder as the engine makes it: a missing folder is made only where the engine
// would make it.
files::Guarded walkToLogFolder()
{
    const EngineFolder home = engineLogFolder();
    const std::string path = files::nativePath(home.windowsPath);
    files::Guarded folder = files::guardFolder(path, files::MakeFolders::No);
    if (!folder.path && folder.error == ENOENT && home.make == files::MakeFolders::Yes)
        folder = files::guardFolder(path, home.make);
    return folder;
}

std::string lockPrefix()
{
    return "kiva-update-" + std::to_string(::geteuid()) + "-";
}

// A file that no other user can have opened, nor reach through a name of their own.
bool ownLock(const struct stat &file)
{
    return S_ISREG(file.st_mode) && file.st_uid == ::geteuid() && file.st_nlink == 1 && (file.st_mode & 077) == 0;
}

// The user's lock files in the folder, in the order of their names. False with errno where the
// folder cannot be listed.
bool listOwnLocks(int folder, std::vector<std::string> &names)
{
    names.clear();
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (entries == nullptr) {
        const int error = errno;
        if (listing >= 0)
            ::close(listing);
        errno = error;
        return false;
    }
    const std::string prefix = lockPrefix();
    while (const dirent *entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        struct stat file {};
        if (name.starts_with(prefix) && name.ends_with(lockExtension) &&
            ::fstatat(folder, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && ownLock(file))
            names.emplace_back(name);
    }
    ::closedir(entries);
    std::sort(names.begin(), names.end());
    return true;
}

// Makes a lock file of the user's own under a name that no file holds. False with errno.
bool makeLock(const files::GuardedPath &folder)
{
    auto seed = files::detail::savingSeed(&folder);
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        const files::GuardedPath lock =
            folder.sibling(files::detail::savingName(lockPrefix(), seed) + std::string(lockExtension));
        std::string problem;
        const int made =
            files::openGuarded(lock, O_RDONLY | O_CREAT | O_EXCL, 0600, problem, false, files::NewFileOwner::Creator);
        if (made >= 0) {
            ::close(made);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

std::string unusable(const std::string &folder)
{
    return "the log folder " + folder + " cannot be locked: " + std::strerror(errno);
}

} // namespace

LogFolderLock::~LogFolderLock()
{
    // Removed only while held, so a run waiting on a file finds it gone and starts again; a run
    // refused as busy holds none.
    for (const HeldFile &file : held_) {
        if (files::detail::stillAt(file.descriptor, folder_->folder, file.name))
            ::unlinkat(folder_->folder, file.name.c_str(), 0);
    }
    releaseAll();
}

LockResult LogFolderLock::acquire(std::chrono::steady_clock::time_point deadline)
{
    files::Guarded walked = walkToLogFolder();
    if (!walked.path)
        return {LockOutcome::Held, {}};
    folder_ = std::move(*walked.path);
    const std::string shown = folder_->folderPath;
    WaitNotice notice{"the lock of the log folder " + shown};
    std::vector<std::string> names;
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        if (!listOwnLocks(folder_->folder, names))
            return {LockOutcome::Unusable, unusable(shown)};
        if (names.empty()) {
            if (makeLock(*folder_))
                continue;
            // A folder that takes no file of the user's, for whatever reason, takes no record of
            // theirs either; a run short of descriptors cannot tell.
            if (errno != EMFILE && errno != ENFILE && errno != ENOMEM)
                return {LockOutcome::Held, {}};
            return {LockOutcome::Unusable, unusable(shown)};
        }
        LockOutcome outcome = LockOutcome::Held;
        const bool locked = lockAll(names, deadline, notice, outcome);
        if (outcome == LockOutcome::Busy)
            return {outcome, "another update keeps its record of paused controllers in the log folder " + shown +
                                 "; try again when it has ended"};
        if (outcome == LockOutcome::Unusable)
            return {outcome, unusable(shown)};
        // A file that the run holding it removed as it ended keeps nobody out any more, and one that
        // another run made meanwhile is held by that run: the lock is all of the files there now.
        std::vector<std::string> now;
        if (locked && listOwnLocks(folder_->folder, now) && now == names)
            return {LockOutcome::Held, {}};
        releaseAll();
    }
    return {LockOutcome::Unusable, "the log folder " + shown + " cannot be locked: its lock keeps changing"};
}

bool LogFolderLock::lockAll(const std::vector<std::string> &names, std::chrono::steady_clock::time_point deadline,
                            WaitNotice &notice, LockOutcome &outcome)
{
    for (const std::string &name : names) {
        const int descriptor = ::openat(folder_->folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat file {};
        if (descriptor < 0 || ::fstat(descriptor, &file) != 0 || !ownLock(file)) {
            if (descriptor >= 0)
                ::close(descriptor);
            releaseAll();
            return false;
        }
        held_.push_back({name, descriptor});
        outcome = waitForLock(descriptor, deadline, notice);
        if (outcome != LockOutcome::Held) {
            const int error = errno;
            releaseAll();
            errno = error;
            return false;
        }
    }
    return true;
}

void LogFolderLock::releaseAll()
{
    for (const HeldFile &file : held_)
        ::close(file.descriptor);
    held_.clear();
}
