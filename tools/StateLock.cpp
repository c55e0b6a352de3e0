#include "StateLock.h"

#include "SaveObstacle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Who may write the state, in place or by replacing it in its folder, and so may open its lock. A
// state not made yet has no writers of its own: only those who may replace it in its folder count,
// never the umask of the run that looks, which two runs may have each of their own.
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
    if (::fstatat(state.folder, state.name.c_str(), &writers.state, AT_SYMLINK_NOFOLLOW) != 0) {
        writers.state = {};
        writers.state.st_gid = writers.folder.st_gid;
    }
    return writers;
}

// Gives the lock its group and mode, as far as this run may (a member may give the group). A file
// system that keeps no owners or modes leaves it as it is; nothing else depends on them.
void shape(int descriptor, const Writers &writers)
{
    [[maybe_unused]] const int grouped = ::fchown(descriptor, static_cast<uid_t>(-1), writers.lockGroup());
    struct stat status {};
    [[maybe_unused]] const int moded =
        ::fstat(descriptor, &status) == 0 ? ::fchmod(descriptor, writers.lockMode(status.st_gid)) : -1;
}

// Only the lock's owner and root may change its mode; a lock that this run may not change is taken
// as it is, or refused.
bool mayShape(const struct stat &lock)
{
    return lock.st_uid == ::geteuid() || ::geteuid() == 0;
}

// What keeps this user from saving the state, where a permission does.
std::optional<std::string> unsavable(const files::GuardedPath &state)
{
    const std::string obstacle = saveObstacle(state.path());
    if (obstacle.empty())
        return std::nullopt;
    return "the state " + state.path() + " cannot be saved by this user (" + obstacle + ")";
}

// Why the run cannot open the lock: what this user lacks to save the state, or else a lock whose
// mode shuts out a user who may write the state, and what to do about it.
LockResult unopened(const files::GuardedPath &state, const files::GuardedPath &lock, const std::string &problem)
{
    const int error = errno;
    if (const std::optional<std::string> lacking = error == EACCES ? unsavable(state) : std::nullopt)
        return {LockOutcome::Unusable, *lacking};
    struct stat status {};
    if (error != EACCES || ::fstatat(lock.folder, lock.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::faccessat(lock.folder, lock.name.c_str(), R_OK | W_OK, AT_EACCESS) == 0)
        return {LockOutcome::Unusable, "the state's lock " + problem};
    const std::string owner = "user " + std::to_string(status.st_uid);
    const std::string openers =
        (status.st_mode & S_IWGRP) != 0 ? owner + " and group " + std::to_string(status.st_gid) : "only " + owner;
    return {LockOutcome::Unusable, "the state's lock " + lock.path() + " cannot be opened by this user: " +
                                       std::strerror(error) + " (it is " + owner + "'s, which " + openers +
                                       " may open). A run as " + (status.st_uid == 0 ? "root" : owner + " or as root") +
                                       " opens it to everyone who may write the state; or remove it while no update "
                                       "runs"};
}

// Why the opened lock cannot be held, where it cannot: one that users who may not write the state
// could open, which this run may not narrow. Made right first where this run may.
std::optional<std::string> unfit(int descriptor, const files::GuardedPath &state, const files::GuardedPath &lock)
{
    const Writers writers = writersOf(state);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return "the state's lock " + lock.path() + " cannot be taken: " + std::strerror(errno);
    if (mayShape(status)) {
        shape(descriptor, writers);
        return std::nullopt;
    }
    if (!writers.tooOpen(status))
        return std::nullopt;
    if (std::optional<std::string> lacking = unsavable(state))
        return lacking;
    const std::string owner = status.st_uid == 0 ? "root" : "user " + std::to_string(status.st_uid);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return "the state's lock " + lock.path() + " may be opened by users who may not write the state (it is " + owner +
           "'s, mode " + mode + "). A run as " + (status.st_uid == 0 ? owner : owner + " or as root") +
           " narrows it to those who may write the state; or remove it while no update runs";
}

// A write lock on the open file: only a run takes one. A read lock in its way is no run's; it is
// said (`reader`) rather than waited for.
LockOutcome take(int descriptor, bool &reader)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    if (::fcntl(descriptor, F_OFD_SETLK, &whole) == 0)
        return LockOutcome::Held;
    if (errno != EAGAIN && errno != EACCES)
        return LockOutcome::Unusable;
    whole = {};
    whole.l_type = F_WRLCK;
    reader = ::fcntl(descriptor, F_OFD_GETLK, &whole) == 0 && whole.l_type == F_RDLCK;
    return reader ? LockOutcome::Unusable : LockOutcome::Busy;
}

} // namespace

StateLock::~StateLock()
{
    if (descriptor_ < 0)
        return;
    // The state may have been made or given another mode since the lock was taken.
    struct stat status {};
    if (::fstat(descriptor_, &status) == 0 && mayShape(status))
        shape(descriptor_, writersOf(*state_));
    ::close(descriptor_);
}

LockResult StateLock::acquire(const files::GuardedPath &state, std::chrono::steady_clock::time_point deadline)
{
    const files::GuardedPath lock = state.sibling(state.name + ".lock");
    std::string problem;
    // One that it makes is for the run alone until it is shaped (as root in another user's folder
    // it is that user's, as the state made there is).
    const int descriptor = files::openGuarded(lock, O_RDWR | O_CREAT, 0600, problem);
    if (descriptor < 0)
        return unopened(state, lock, problem);
    if (const std::optional<std::string> refusal = unfit(descriptor, state, lock)) {
        ::close(descriptor);
        return {LockOutcome::Unusable, *refusal};
    }
    WaitNotice notice{"the state's lock " + lock.path()};
    bool reader = false;
    const LockOutcome outcome = waitUntilTaken(deadline, notice, [&] { return take(descriptor, reader); });
    if (outcome == LockOutcome::Held) {
        descriptor_ = descriptor;
        state_ = state.sibling(state.name);
        return {outcome, {}};
    }
    const int error = errno;
    ::close(descriptor);
    if (outcome == LockOutcome::Busy)
        return {outcome,
                "another update is running against the state " + state.path() + "; try again when it has ended"};
    if (reader)
        return {outcome, "the state's lock " + lock.path() +
                             " is locked by a process that may only read it, not by an update; end that process, or "
                             "remove the lock while no update runs"};
    return {outcome, "the state's lock " + lock.path() + " cannot be taken: " + std::strerror(error)};
}
