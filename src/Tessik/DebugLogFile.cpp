#include "src/Tessik/DebugLogFile.h"

#include "src/Tessik/EngineFiles.h"
#include "src/Tessik/PellisComponent.h"

#include "foundation/Logging.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Noted in the engine log only: a package folder that the user may not write (an installed host
// run by a user) would otherwise add a line to standard error at every run.
void reportUnwritableDebugLog(std::atomic<bool> &said, const std::string &path, const std::string &reason)
{
    if (said.exchange(true))
        return;
    util::log("The debug log %s cannot be written: %s; this run keeps no debug log", path.c_str(), reason.c_str());
}

// A log that was opened but whose writes then fail (a full disk, a file-size limit): said once per
// session, with the system's reason, as the engine's other logs are; the run goes on.
void reportFailedDebugLogWrite(std::atomic<bool> &said, const std::string &path, int error)
{
    if (said.exchange(true))
        return;
    const std::string line = "The debug log " + path + " cannot be written: " + std::strerror(error) +
                             "; the run goes on without it";
    if (PellisComponent *session = PellisComponent::registered())
        session->sayAboutFile(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

DebugLogFile::DebugLogFile(std::string path) : path_(std::move(path))
{
    restart();
}

DebugLogFile::~DebugLogFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

void DebugLogFile::restart()
{
    std::lock_guard<std::mutex> lock(guard_);
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    // It lives in the folder the engine runs in, which another user may own: a link there is not
    // followed, a pipe does not hold the run, and a file is emptied only once it passed.
    const EngineFile log = openEngineFile(path_, files::MakeFolders::No, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (log.descriptor < 0) {
        reportUnwritableDebugLog(saidUnwritable_, path_, log.reason);
        return;
    }
    file_ = ::fdopen(log.descriptor, "wb");
    if (file_ == nullptr)
        ::close(log.descriptor);
}

void DebugLogFile::write(const char *data, const int &length)
{
    std::lock_guard<std::mutex> lock(guard_);
    if (file_ == nullptr || length <= 0)
        return;
    errno = 0;
    if (std::fwrite(data, 1, static_cast<std::size_t>(length), file_) == static_cast<std::size_t>(length) &&
        std::fflush(file_) == 0)
        return;
    reportFailedDebugLogWrite(saidWriteFailed_, path_, errno != 0 ? errno : EIO);
    std::clearerr(file_);
}
