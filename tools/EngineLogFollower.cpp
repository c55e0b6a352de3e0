#include "EngineLogFollower.h"

#include "platform/files/GuardedPath.h"
#include "platform/process/ProcessControl.h"
#include "platform/process/StandardOutput.h"

#include <cerrno>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The log as the engine may write it: reached through no link but the user's own or root's, and a
// regular file, opened without waiting. Anything else is shown as no log: a run as root never shows
// a file that another user's link points at, nor waits on a FIFO in the log's place.
int openLog(const std::string &path)
{
    const files::Guarded guarded = files::guardPath(path, files::MakeFolders::No);
    if (!guarded.path)
        return -1;
    std::string ignored;
    return files::openGuarded(*guarded.path, O_RDONLY, 0, ignored);
}

std::uintmax_t sizeOf(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
}

} // namespace

EngineLogFollower::~EngineLogFollower()
{
    stop();
}

std::optional<std::string> EngineLogFollower::start()
{
    try {
        thread_ = std::thread([this] {
            while (!stopping_.load()) {
                showNewLines();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    } catch (const std::system_error &failure) {
        return "cannot start a thread: " + failure.code().message();
    }
    return std::nullopt;
}

void EngineLogFollower::showNow()
{
    showNewLines();
}

void EngineLogFollower::stop()
{
    if (!thread_.joinable())
        return;
    stopping_.store(true);
    thread_.join();
    showNewLines();
}

// A session that opens its log in another file is followed there from its first line; one that
// opens the same file again goes on from where the follower is, unless the engine set the log aside
// and started it anew.
void EngineLogFollower::followWhereTold()
{
    const kernel::control::EngineLogPlace told = kernel::control::engineLogPlace();
    if (told.tellings == tellings_)
        return;
    tellings_ = told.tellings;
    if (told.path == path_ && told.start >= offset_)
        return;
    // A line that the earlier file left unfinished is not glued to the new file's first line.
    if (!partial_.empty())
        partial_ += '\n';
    path_ = told.path;
    offset_ = told.start;
}

void EngineLogFollower::showNewLines()
{
    std::lock_guard lock(guard_);
    followWhereTold();
    const int log = openLog(path_);
    if (log < 0)
        return;
    const std::uintmax_t size = sizeOf(log);
    // A log emptied under the follower starts again at its first line.
    if (size < offset_)
        offset_ = 0;
    std::string text(size - offset_, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::pread(log, text.data() + done, text.size() - done, static_cast<off_t>(offset_ + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    ::close(log);
    text.resize(done);
    offset_ += text.size();
    partial_ += text;
    std::string shown;
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1)) {
        std::string line = partial_.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        shown += "  log | " + line + "\n";
    }
    if (!shown.empty())
        kernel::writeStandardOutput(shown);
}
