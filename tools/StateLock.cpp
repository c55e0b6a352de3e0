#include "StateLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the lock, never through a link and never waiting on it; a lock it creates as root in
// another user's folder is that user's, as the state made there is. Sets `created`.
int openLock(const files::GuardedPath &lock, bool &created, std::string &problem)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int existing = files::openGuarded(lock, O_RDONLY, 0, problem);
        if (existing >= 0 || errno != ENOENT) {
            created = false;
            return existing;
        }
        const int made = files::openGuarded(lock, O_RDONLY | O_CREAT | O_EXCL, 0644, problem);
        if (made >= 0 || errno != EEXIST) {
            created = made >= 0;
            return made;
        }
    }
    return -1;
}

// A lock only serializes runs and is never written, so its owner matters only where another user
// could have placed it without being able to replace the state: in a sticky folder that others can
// write. Anywhere else whoever could make the lock could replace the state too, and which user ran
// or saved last (a failed first run, a state deleted to start over, a group's shared folder) must
// not decide whether the next run may go on. In a shared sticky folder the lock is trusted when it
// is this user's, root's, the folder owner's or the state owner's.
bool trustedLock(int descriptor, const files::GuardedPath &state, uid_t &owner)
{
    struct stat lock {};
    struct stat folder {};
    struct stat stored {};
    if (::fstat(descriptor, &lock) != 0 || ::fstat(state.folder, &folder) != 0)
        return false;
    owner = lock.st_uid;
    if (owner == 0 || owner == ::geteuid() || !files::sharedSticky(folder) || owner == folder.st_uid)
        return true;
    return ::fstatat(state.folder, state.name.c_str(), &stored, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(stored.st_mode) &&
           stored.st_uid == owner;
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
    std::string problem;
    bool created = false;
    descriptor_ = openLock(lock, created, problem);
    if (descriptor_ < 0)
        return {LockOutcome::Unusable, "the state's lock " + problem};
    uid_t owner = 0;
    if (!created && !trustedLock(descriptor_, state, owner))
        return {LockOutcome::Unusable, "the state's lock " + lockFile + " belongs to user " + std::to_string(owner) +
                                           ", neither this user, the state's owner nor root"};
    const LockOutcome outcome = waitForLock(descriptor_, deadline);
    const int error = errno;
    if (outcome == LockOutcome::Busy)
        return {outcome, "another update is running against the state " + state.path() + "; try again when it has ended"};
    if (outcome == LockOutcome::Unusable)
        return {outcome, "the state's lock " + lockFile + " cannot be taken: " + std::strerror(error)};
    return {outcome, {}};
}
