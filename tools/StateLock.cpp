#include "StateLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds poll(50);

// A run as root over a user's state leaves the lock the user's, as the save leaves the state:
// otherwise the user's next run could not open it.
void shareOwnerWithState(int descriptor, const std::string &stateFile)
{
    struct stat state {};
    struct stat lock {};
    if (::geteuid() != 0 || ::stat(stateFile.c_str(), &state) != 0 || ::fstat(descriptor, &lock) != 0)
        return;
    if (lock.st_uid == state.st_uid && lock.st_gid == state.st_gid)
        return;
    // A failure (a file system that keeps no owners) leaves the lock as the save leaves the state.
    [[maybe_unused]] const int given = ::fchown(descriptor, state.st_uid, state.st_gid);
}

} // namespace

StateLock::~StateLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

StateLock::Result StateLock::acquire(const std::string &stateFile, std::chrono::milliseconds wait)
{
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::path(stateFile).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, failure);
    if (failure)
        return {Outcome::Unusable, "the state folder " + folder.string() + " cannot be made: " + failure.message()};
    const std::string lockFile = stateFile + ".lock";
    descriptor_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0)
        return {Outcome::Unusable, "the state's lock " + lockFile + " cannot be opened: " + std::strerror(errno)};
    shareOwnerWithState(descriptor_, stateFile);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return {Outcome::Unusable, "the state's lock " + lockFile + " cannot be taken: " + std::strerror(errno)};
        if (std::chrono::steady_clock::now() >= deadline)
            return {Outcome::Busy,
                    "another update is running against the state " + stateFile + "; try again when it has ended"};
        std::this_thread::sleep_for(poll);
    }
    return {Outcome::Held, {}};
}
