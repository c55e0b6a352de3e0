#include "StateLock.h"

#include "platform/files/WholeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int lockAttempts = 100;

// Who besides the owner may write the state, and so may open its lock: its group (by id) and
// everybody else. A state in a folder that they may write is theirs to replace, unless the folder
// is sticky.
struct StateWriters {
    struct stat state {};
    struct stat folder {};
    bool exists = false;

    bool group(gid_t group) const
    {
        return (exists && state.st_gid == group && (state.st_mode & S_IWGRP) != 0) ||
               (folder.st_gid == group && (folder.st_mode & (S_IWGRP | S_ISVTX)) == S_IWGRP);
    }
    bool others() const
    {
        return (exists && (state.st_mode & S_IWOTH) != 0) || (folder.st_mode & (S_IWOTH | S_ISVTX)) == S_IWOTH;
    }
    // The bits of a lock whose group is `group`: read and write for whoever may write the state.
    mode_t lockMode(gid_t group) const { return 0600 | (this->group(group) ? 0060 : 0) | (others() ? 0006 : 0); }
};

StateWriters writersOf(const files::GuardedPath &state)
{
    StateWriters writers;
    ::fstat(state.folder, &writers.folder);
    writers.exists = ::fstatat(state.folder, state.name.c_str(), &writers.state, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISREG(writers.state.st_mode);
    return writers;
}

// Opens the lock, never through a link and never waiting on it; a lock it creates is made for the
// run alone and then opened to those who may write the state (as root in another user's folder it is
// that user's, as the state made there is). Sets `created`.
int openLock(const files::GuardedPath &lock, const StateWriters &writers, bool &created, std::string &problem)
{
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        const int existing = files::openGuarded(lock, O_RDONLY, 0, problem);
        if (existing >= 0 || errno != ENOENT) {
            created = false;
            return existing;
        }
        const int made = files::openGuarded(lock, O_RDONLY | O_CREAT | O_EXCL, 0600, problem);
        struct stat status {};
        if (made >= 0 && ::fstat(made, &status) == 0 && ::fchmod(made, writers.lockMode(status.st_gid)) == 0) {
            created = true;
            return made;
        }
        if (made >= 0)
            ::close(made);
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// A lock only serializes runs and is never written, so its owner matters only where another user
// could have placed it without being able to replace the state: in a sticky folder that others can
// write. Anywhere else whoever could make the lock could replace the state too, and which user ran
// or saved last (a failed first run, a state deleted to start over, a group's shared folder) must
// not decide whether the next run may go on. In a shared sticky folder the lock is trusted when it
// is this user's, root's, the folder owner's or the state owner's.
bool trustedLock(const struct stat &lock, const StateWriters &writers)
{
    const uid_t owner = lock.st_uid;
    if (owner == 0 || owner == ::geteuid() || !files::sharedSticky(writers.folder) || owner == writers.folder.st_uid)
        return true;
    return writers.exists && writers.state.st_uid == owner;
}

// A lock that a user who may not write the state can open (as earlier runs made it, with the bits
// that the umask left) is one that such a user can hold for as long as they like.
bool openToOthers(const struct stat &lock, const StateWriters &writers)
{
    return ((lock.st_mode & 0060) != 0 && !writers.group(lock.st_gid)) || ((lock.st_mode & 0006) != 0 && !writers.others());
}

// Puts a lock made for those who may write the state in the place of `old`, in one step, and holds it:
// made beside it and exchanged with it, so that the name never lacks a lock. The old one goes only
// while it is still the file at the name. -1 with errno, or with EAGAIN where another run replaced it
// first.
int replaceLock(const files::GuardedPath &lock, int old, const StateWriters &writers)
{
    files::GuardedPath made;
    const int descriptor = files::detail::createSavingFile(lock, made, files::NewFileOwner::FolderOwner);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || ::fchmod(descriptor, writers.lockMode(status.st_gid)) != 0 ||
        ::renameat2(made.folder, made.name.c_str(), lock.folder, lock.name.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (descriptor >= 0)
            files::detail::removeOwnSave(descriptor, made);
        errno = error;
        return -1;
    }
    if (files::detail::stillAt(old, made)) {
        ::unlinkat(made.folder, made.name.c_str(), 0);
        return descriptor;
    }
    ::renameat2(made.folder, made.name.c_str(), lock.folder, lock.name.c_str(), RENAME_EXCHANGE);
    files::detail::removeOwnSave(descriptor, made);
    errno = EAGAIN;
    return -1;
}

// A run killed between putting a new lock in place and removing the old one leaves the old one under
// a save name: the run that holds the lock is the only one that may take it away.
LockResult held(const files::GuardedPath &lock)
{
    files::removeAbandonedSaves(lock);
    return {LockOutcome::Held, {}};
}

} // namespace

StateLock::~StateLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

LockResult StateLock::acquire(const files::GuardedPath &state, std::chrono::steady_clock::time_point deadline)
{
    const files::GuardedPath lock = state.sibling(state.name + ".lock");
    const std::string lockFile = lock.path();
    WaitNotice notice{"the state's lock " + lockFile};
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        const StateWriters writers = writersOf(state);
        std::string problem;
        bool created = false;
        descriptor_ = openLock(lock, writers, created, problem);
        struct stat status {};
        if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0)
            return {LockOutcome::Unusable, "the state's lock " + (problem.empty() ? lockFile : problem)};
        if (!created && !trustedLock(status, writers))
            return {LockOutcome::Unusable, "the state's lock " + lockFile + " belongs to user " +
                                               std::to_string(status.st_uid) + ", neither this user, the state's owner nor root"};
        if (!created && openToOthers(status, writers)) {
            const int replaced = replaceLock(lock, descriptor_, writers);
            const int error = errno;
            ::close(descriptor_);
            descriptor_ = replaced;
            if (replaced >= 0)
                return held(lock);
            if (error == EAGAIN)
                continue;
            return {LockOutcome::Unusable, "the state's lock " + lockFile +
                                               " may be opened by users who may not write the state, and cannot be "
                                               "replaced: " + std::strerror(error)};
        }
        const LockOutcome outcome = waitForLock(descriptor_, deadline, notice);
        const int error = errno;
        if (outcome == LockOutcome::Busy)
            return {outcome, "another update is running against the state " + state.path() + "; try again when it has ended"};
        if (outcome == LockOutcome::Unusable)
            return {outcome, "the state's lock " + lockFile + " cannot be taken: " + std::strerror(error)};
        // A run that replaced the lock while this one waited holds the one at the name now.
        if (files::detail::stillAt(descriptor_, lock))
            return held(lock);
        ::close(descriptor_);
        descriptor_ = -1;
    }
    return {LockOutcome::Unusable, "the state's lock " + lockFile + " cannot be taken: it keeps being replaced"};
}
