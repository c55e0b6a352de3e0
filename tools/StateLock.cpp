#include "StateLock.h"

#include "platform/files/WholeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int lockAttempts = 100;

// Who may write the state, in place or by replacing it in its folder, and so may open its lock. A
// state that is not there yet counts as the run's first save makes it.
struct Writers {
    struct stat folder {};
    struct stat state {};

    // The folder lets the class of the bit replace the state there: it may write it, and it is not sticky.
    bool replace(mode_t bit) const { return (folder.st_mode & (bit | S_ISVTX)) == bit; }
    bool group(gid_t group) const
    {
        return (state.st_gid == group && (state.st_mode & S_IWGRP) != 0) ||
               (folder.st_gid == group && replace(S_IWGRP));
    }
    bool others() const { return (state.st_mode & S_IWOTH) != 0 || replace(S_IWOTH); }
    gid_t lockGroup() const { return replace(S_IWGRP) ? folder.st_gid : state.st_gid; }
    mode_t lockMode(gid_t group) const { return 0600 | (this->group(group) ? 0060 : 0) | (others() ? 0006 : 0); }
    bool tooOpen(const struct stat &lock) const
    {
        return ((lock.st_mode & 0060) != 0 && !group(lock.st_gid)) || ((lock.st_mode & 0006) != 0 && !others());
    }
};

Writers writersOf(const files::GuardedPath &state)
{
    Writers writers;
    ::fstat(state.folder, &writers.folder);
    if (::fstatat(state.folder, state.name.c_str(), &writers.state, AT_SYMLINK_NOFOLLOW) == 0)
        return writers;
    const bool foldersGroup = (writers.folder.st_mode & S_ISGID) != 0 || writers.replace(S_IWGRP) ||
                              (::geteuid() == 0 && writers.folder.st_uid != 0);
    writers.state.st_gid = foldersGroup ? writers.folder.st_gid : ::getegid();
    writers.state.st_mode = S_IFREG | files::detail::newFileMode();
    return writers;
}

// Gives the lock its group and mode, as far as this run may (a member may give the group). A file
// system that keeps no owners or modes leaves it as it was made; nothing else depends on them.
void shape(int descriptor, const Writers &writers)
{
    [[maybe_unused]] const int grouped = ::fchown(descriptor, static_cast<uid_t>(-1), writers.lockGroup());
    struct stat status {};
    [[maybe_unused]] const int moded =
        ::fstat(descriptor, &status) == 0 ? ::fchmod(descriptor, writers.lockMode(status.st_gid)) : -1;
}

// Opens the lock, never through a link and never waiting on it; one it creates is made for the run
// alone and then shaped (as root in another user's folder it is that user's, as the state made there
// is).
int openLock(const files::GuardedPath &lock, const Writers &writers, std::string &problem)
{
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        const int existing = files::openGuarded(lock, O_RDONLY, 0, problem);
        if (existing >= 0 || errno != ENOENT)
            return existing;
        const int made = files::openGuarded(lock, O_RDONLY | O_CREAT | O_EXCL, 0600, problem);
        if (made >= 0)
            shape(made, writers);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    return -1;
}

// A lock only serializes runs and is never written, so its owner matters only where another user
// could have placed it without being able to replace the state: in a sticky folder that others can
// write. Anywhere else whoever could make the lock could replace the state too, and which user ran
// or saved last (a failed first run, a state deleted to start over, a group's shared folder) must
// not decide whether the next run may go on.
bool trusted(const struct stat &lock, const Writers &writers)
{
    const uid_t owner = lock.st_uid;
    return owner == 0 || owner == ::geteuid() || !files::sharedSticky(writers.folder) ||
           owner == writers.folder.st_uid || owner == writers.state.st_uid;
}

// A new lock, shaped and held, exchanged with whatever is at the name: the name never lacks a lock,
// and what was there stays under the new lock's save name.
int exchange(const files::GuardedPath &lock, const Writers &writers)
{
    files::GuardedPath made;
    const int descriptor = files::detail::createSavingFile(lock, made, files::NewFileOwner::FolderOwner);
    if (descriptor < 0)
        return -1;
    shape(descriptor, writers);
    if (::renameat2(made.folder, made.name.c_str(), lock.folder, lock.name.c_str(), RENAME_EXCHANGE) == 0)
        return descriptor;
    const int error = errno;
    files::detail::removeOwnSave(descriptor, made);
    errno = error;
    return -1;
}

bool sameFile(int descriptor, const struct stat &file)
{
    struct stat own {};
    return ::fstat(descriptor, &own) == 0 && own.st_dev == file.st_dev && own.st_ino == file.st_ino;
}

// Removes what exchanges left under the lock's save names: Busy while a run still holds a lock there
// (none that others could open is ever waited on). One that left its name since it was listed was
// exchanged into the lock's place: its run waits for the lock that it took from there.
LockOutcome removeSetAside(const files::GuardedPath &lock, int own, const Writers &writers)
{
    for (const std::string &name : files::detail::savingNames(lock)) {
        const files::GuardedPath aside = lock.sibling(name);
        std::string ignored;
        const int descriptor = files::openGuarded(aside, O_RDONLY, 0, ignored);
        if (descriptor < 0)
            continue;
        struct stat status {};
        const bool passedOver = ::fstat(descriptor, &status) != 0 || sameFile(own, status) || !trusted(status, writers);
        if (!passedOver && !writers.tooOpen(status) && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const bool there = files::detail::stillAt(descriptor, aside);
            ::close(descriptor);
            errno = error;
            if (!there)
                continue;
            return error == EWOULDBLOCK ? LockOutcome::Busy : LockOutcome::Unusable;
        }
        if (!passedOver && files::detail::stillAt(descriptor, aside))
            ::unlinkat(aside.folder, aside.name.c_str(), 0);
        ::close(descriptor);
    }
    return LockOutcome::Held;
}

// Why the run cannot open the lock, and what to do about it.
LockResult unopened(const files::GuardedPath &lock, const std::string &problem)
{
    const int error = errno;
    struct stat status {};
    if (error != EACCES || ::fstatat(lock.folder, lock.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {LockOutcome::Unusable, "the state's lock " + problem};
    const std::string owner = "user " + std::to_string(status.st_uid);
    const std::string openers =
        (status.st_mode & 0040) != 0 ? owner + " and group " + std::to_string(status.st_gid) : "only " + owner;
    return {LockOutcome::Unusable, "the state's lock " + lock.path() + " cannot be opened by this user: " +
                                       std::strerror(error) + " (it is " + owner + "'s, which " + openers +
                                       " may open). A run as " + (status.st_uid == 0 ? "root" : owner + " or as root") +
                                       " opens it to everyone who may write the state; or remove it while no update "
                                       "runs"};
}

// The lock at the name, opened and fit to be waited on: one that others could open is exchanged for
// a new one, held; one too narrow is made right where this run may. -1 with the refusal.
int openFit(const files::GuardedPath &lock, const Writers &writers, LockResult &refusal)
{
    std::string problem;
    const int descriptor = openLock(lock, writers, problem);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        refusal = unopened(lock, problem);
        return -1;
    }
    const std::string lockFile = "the state's lock " + lock.path();
    if (!trusted(status, writers)) {
        ::close(descriptor);
        refusal = {LockOutcome::Unusable, lockFile + " belongs to user " + std::to_string(status.st_uid) +
                                              ", neither this user, the state's owner nor root"};
        return -1;
    }
    if (!writers.tooOpen(status)) {
        // Made right where it has become too narrow (the folder made a group's since).
        if (status.st_uid == ::geteuid() || ::geteuid() == 0)
            shape(descriptor, writers);
        return descriptor;
    }
    ::close(descriptor);
    const int exchanged = exchange(lock, writers);
    if (exchanged < 0)
        refusal = {LockOutcome::Unusable, lockFile +
                                              " may be opened by users who may not write the state, and "
                                              "cannot be replaced: " +
                                              std::strerror(errno) + "; remove it while no update runs"};
    return exchanged;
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
        const Writers writers = writersOf(state);
        LockResult refusal{LockOutcome::Unusable, {}};
        const int descriptor = openFit(lock, writers, refusal);
        if (descriptor < 0)
            return refusal;
        LockOutcome outcome = waitForLock(descriptor, deadline, notice);
        // A run that replaced the lock while this one waited holds the one at the name now.
        if (outcome == LockOutcome::Held && !files::detail::stillAt(descriptor, lock)) {
            ::close(descriptor);
            continue;
        }
        if (outcome == LockOutcome::Held)
            outcome = waitUntilTaken(deadline, notice, [&] { return removeSetAside(lock, descriptor, writers); });
        if (outcome == LockOutcome::Held) {
            descriptor_ = descriptor;
            return {outcome, {}};
        }
        const int error = errno;
        ::close(descriptor);
        if (outcome == LockOutcome::Busy)
            return {outcome,
                    "another update is running against the state " + state.path() + "; try again when it has ended"};
        return {outcome, "the state's lock " + lockFile + " cannot be taken: " + std::strerror(error)};
    }
    return {LockOutcome::Unusable, "the state's lock " + lockFile + " cannot be taken: it keeps being replaced"};
}
