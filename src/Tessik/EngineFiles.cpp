/*
 * Splits opening into a path walk and an open of the place it found, so that a caller can examine
 * the place in between; either step reports its refusal in the same EngineFile.
 */
#include "src/Tessik/EngineFiles.h"

#include <cerrno>

std::string withoutPath(const std::string &problem, const std::string &path)
{
    const std::string prefix = path + ": ";
    // With path "a/b", "a/b: denied" becomes "denied"; a problem that starts otherwise is returned
    // whole.
    return problem.compare(0, prefix.size(), prefix) == 0 ? problem.substr(prefix.size()) : problem;
}

EngineFile guardEngineFile(const std::string &path, files::MakeFolders make)
{
    EngineFile file;
    files::Guarded guarded = files::guardPath(path, make);
    if (!guarded.path) {
        file.reason = withoutPath(guarded.problem, path);
        file.error = guarded.error;
        return file;
    }
    file.place = std::move(guarded.path);
    return file;
}

// The place must be set: it is dereferenced unchecked.
void openChecked(EngineFile &file, int flags, mode_t mode, bool allowDevice)
{
    std::string problem;
    file.descriptor = files::openGuarded(*file.place, flags, mode, problem, allowDevice);
    if (file.descriptor >= 0)
        return;
    // Read before the reason is built, since allocating its strings may change errno.
    file.error = errno;
    file.reason = withoutPath(problem, file.place->path());
}

EngineFile openEngineFile(const std::string &path, files::MakeFolders make, int flags, mode_t mode, bool allowDevice)
{
    EngineFile file = guardEngineFile(path, make);
    if (file.place)
        openChecked(file, flags, mode, allowDevice);
    return file;
}
