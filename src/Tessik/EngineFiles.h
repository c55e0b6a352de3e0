#pragma once

#include "platform/files/GuardedPath.h"
#include "src/Tessik/EngineLogFolder.h"

#include <optional>
#include <string>

#include <sys/types.h>

// The engine's files (its logs, the debug log, the discovery report) are opened only through the
// guarded path walk: the engine may run as root in folders that other users shape, so a link of
// another user, a pipe that would hold the run, or another user's file in a shared folder is never
// written. What is refused comes back with why, in words that follow the file's own name.
struct EngineFile {
    // Open for the asked access, else -1.
    int descriptor = -1;
    // The checked place, when the walk to it passed.
    std::optional<files::GuardedPath> place;
    // Why the file cannot be used, without the path in front: empty when it is open.
    std::string reason;
    // The errno that stands for the reason.
    int error = 0;
};


// Walks to the path (a native one) and opens it with the flags; a regular file only, unless a
// device or pipe of the user or root is allowed.
EngineFile openEngineFile(const std::string &path, files::MakeFolders make, int flags, mode_t mode,
                          bool allowDevice = false);

// Only the walk: the checked place, or why the path cannot be used.
EngineFile guardEngineFile(const std::string &path, files::MakeFolders make);

// The path routines' problems name the path first: the engine's own lines name it their way.
std::string withoutPath(const std::string &problem, const std::string &path);

// Opens an already checked place; on refusal the reason and error are set.
void openChecked(EngineFile &file, int flags, mode_t mode, bool allowDevice = false);
