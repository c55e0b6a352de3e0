/*
 * Stands in for the C library's fsync: it tells the current watcher the file's name, then has the
 * kernel do the flush. FlushWatch sets and clears that watcher under the lock that fsync reads it
 * with.
 */
#include "FlushWatch.h"

#include <cerrno>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex guard;
std::function<void(const std::string &)> watching;

std::string fileNameOf(int descriptor)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0)
        return {};
    const std::string path(target, static_cast<std::size_t>(length));
    return path.substr(path.rfind('/') + 1);
}

} // namespace

namespace EngineTest {

FlushWatch::FlushWatch(std::function<void(const std::string &fileName)> watcher)
{
    std::lock_guard lock(guard);
    watching = std::move(watcher);
}

FlushWatch::~FlushWatch()
{
    std::lock_guard lock(guard);
    watching = nullptr;
}

} // namespace EngineTest

// Found before the C library's by every caller linked into the program.
extern "C" int fsync(int descriptor)
{
    std::function<void(const std::string &)> watcher;
    {
        // Copied so that the watcher runs without the lock and does not hold up flushes on other
        // threads.
        std::lock_guard lock(guard);
        watcher = watching;
    }
    if (watcher) {
        // Whatever the watcher does to errno stays hidden from fsync's caller.
        const int saved = errno;
        watcher(fileNameOf(descriptor));
        errno = saved;
    }
    // The raw system call, because calling fsync here would call this function again.
    return static_cast<int>(::syscall(SYS_fsync, descriptor));
}
