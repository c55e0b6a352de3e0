#include "LogFolderLock.h"

#include "src/Tessik/EngineLogFolder.h"

#include "platform/files/GuardedPath.h"
#include "platform/files/WindowsPath.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The walk to the folder as the engine makes it: a missing folder is made only where the engine
// would make it.
files::Guarded walkToLogFolder()
{
    const EngineFolder home = engineLogFolder();
    const std::string path = files::nativePath(home.windowsPath);
    files::Guarded folder = files::guardFolder(path, files::MakeFolders::No);
    if (!folder.path && folder.error == ENOENT && home.make == files::MakeFolders::Yes)
        folder = files::guardFolder(path, home.make);
    return folder;
}

} // namespace

LogFolderLock::~LogFolderLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

LockResult LogFolderLock::acquire(std::chrono::steady_clock::time_point deadline)
{
    const files::Guarded folder = walkToLogFolder();
    if (!folder.path)
        return {LockOutcome::Held, {}};
    const std::string shown = folder.path->folderPath;
    // Read access, which every run that reads the records there has.
    descriptor_ = ::openat(folder.path->folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const LockOutcome outcome = descriptor_ < 0 ? LockOutcome::Unusable : waitForLock(descriptor_, deadline);
    const int error = errno;
    if (outcome == LockOutcome::Busy)
        return {outcome, "another update keeps its record of paused controllers in the log folder " + shown +
                             "; try again when it has ended"};
    if (outcome == LockOutcome::Unusable)
        return {outcome, "the log folder " + shown + " cannot be locked: " + std::strerror(error)};
    return {outcome, {}};
}
