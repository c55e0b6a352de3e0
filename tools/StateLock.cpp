#include "StateLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds poll(50);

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
