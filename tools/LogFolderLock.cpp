#include "LogFolderLock.h"

#include "src/Tessik/EngineLogFolder.h"

#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int lockAttempts = 100;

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

// The place of the user's lock for the folder in the user's folder for it: nullopt where there is
// none that only the user may write.
std::optional<files::GuardedPath> usersLock(const std::optional<std::string> &lockFolder, const struct stat &folder)
{
    if (!lockFolder)
        return std::nullopt;
    files::Guarded kept = files::guardFolder(*lockFolder, files::MakeFolders::Yes);
    // Kept only where no other user can put a file of theirs in its place.
    struct stat status {};
    if (!kept.path || ::fstat(kept.path->folder, &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    char name[64];
    std::snprintf(name, sizeof name, "log-folder-%llx-%llx.lock", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    return kept.path->sibling(name);
}

} // namespace

LogFolderLock::~LogFolderLock()
{
    if (descriptor_ < 0)
        return;
    // Removed only while held, so a run waiting on it finds it gone and takes the name's file anew;
    // a run refused as busy leaves the file of the run that holds it.
    if (file_ && held_ && files::detail::stillAt(descriptor_, *file_))
        ::unlinkat(file_->folder, file_->name.c_str(), 0);
    ::close(descriptor_);
}

LockResult LogFolderLock::acquire(std::chrono::steady_clock::time_point deadline,
                                  const std::optional<std::string> &lockFolder)
{
    const files::Guarded folder = walkToLogFolder();
    if (!folder.path)
        return {LockOutcome::Held, {}};
    const std::string shown = folder.path->folderPath;
    // Read access, which every run that reads the records there has.
    descriptor_ = ::openat(folder.path->folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat identity {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &identity) != 0)
        return {LockOutcome::Unusable, "the log folder " + shown + " cannot be locked: " + std::strerror(errno)};
    file_ = usersLock(lockFolder, identity);
    std::string problem;
    LockOutcome outcome = LockOutcome::Held;
    if (file_) {
        ::close(descriptor_);
        descriptor_ = -1;
        outcome = lockFile(deadline, problem);
    } else {
        outcome = waitForLock(descriptor_, deadline);
        if (outcome == LockOutcome::Unusable)
            problem = "the log folder " + shown + " cannot be locked: " + std::strerror(errno);
    }
    if (outcome == LockOutcome::Busy)
        return {outcome, "another update keeps its record of paused controllers in the log folder " + shown +
                             "; try again when it has ended"};
    if (outcome == LockOutcome::Unusable)
        return {outcome, problem};
    return {outcome, {}};
}

LockOutcome LogFolderLock::lockFile(std::chrono::steady_clock::time_point deadline, std::string &problem)
{
    const std::string shown = file_->path();
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        std::string reason;
        descriptor_ = files::openGuarded(*file_, O_RDONLY | O_CREAT, 0600, reason, false, files::NewFileOwner::Creator);
        struct stat lock {};
        if (descriptor_ < 0 || ::fstat(descriptor_, &lock) != 0) {
            problem = "the log folder's lock " + (reason.empty() ? shown + ": " + std::strerror(errno) : reason);
            return LockOutcome::Unusable;
        }
        // Only a file that no other user can have opened keeps them from holding the lock (openGuarded
        // opens regular files only).
        if (lock.st_uid != ::geteuid() || (lock.st_mode & 077) != 0) {
            problem = "the log folder's lock " + shown + " is not a file that only this user may open";
            return LockOutcome::Unusable;
        }
        const LockOutcome outcome = waitForLock(descriptor_, deadline);
        if (outcome == LockOutcome::Unusable)
            problem = "the log folder's lock " + shown + " cannot be taken: " + std::strerror(errno);
        held_ = outcome == LockOutcome::Held && files::detail::stillAt(descriptor_, *file_);
        if (outcome != LockOutcome::Held || held_)
            return outcome;
        // The run that held it removed it as it ended: the name's file now is the lock.
        ::close(descriptor_);
        descriptor_ = -1;
    }
    problem = "the log folder's lock " + shown + " cannot be taken: it keeps being removed";
    return LockOutcome::Unusable;
}
