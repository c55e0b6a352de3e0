// Preloaded into the host by the interrupt tests: the flush of the record of paused controllers'
// new file, before its rename, says that it has begun (the file "flushing" in the folder that
// KIVA_TEST_HELD_FLUSH names) and waits until the test lets it go (the file "go" there), so that a
// signal lands during the record's write whatever the machine's speed. Every other flush goes
// through at once. Only the C library's calls and the system's, no allocation: the library is
// built without the sanitizers, so that their helpers, which inherit the preload, load it too.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char savingRecord[] = "PausedControllers.txt.saving-";

bool savesTheRecord(int descriptor)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const char *slash = std::strrchr(target, '/');
    const char *name = slash != nullptr ? slash + 1 : target;
    return std::strncmp(name, savingRecord, sizeof savingRecord - 1) == 0;
}

// Says that the flush has begun and waits for the test, a millisecond at a time and at most a minute.
void holdFlush(const char *folder)
{
    char path[4096];
    std::snprintf(path, sizeof path, "%s/flushing", folder);
    const int begun = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (begun >= 0)
        ::close(begun);
    std::snprintf(path, sizeof path, "%s/go", folder);
    const timespec millisecond{0, 1000000};
    for (int waited = 0; waited < 60000 && ::access(path, F_OK) != 0; ++waited)
        ::nanosleep(&millisecond, nullptr);
}

} // namespace

extern "C" int fsync(int descriptor)
{
    const int saved = errno;
    if (const char *folder = std::getenv("KIVA_TEST_HELD_FLUSH"); folder != nullptr && savesTheRecord(descriptor))
        holdFlush(folder);
    errno = saved;
    return static_cast<int>(::syscall(SYS_fsync, descriptor));
}
