#pragma once

#include "platform/files/GuardedPath.h"
#include "platform/files/WholeFile.h"

#include <optional>
#include <string>

namespace files {

// Takes the checked file from its name at once where removeGuarded would remove it (a regular file
// of the effective user), and leaves it as what a killed save of the store `storeName` in the same
// folder leaves: renamed to a new save name, never over another name, for removeSetAside (or the
// store's next save by the same user) to remove. Freeing a file's blocks may wait for the disk (an
// online discard), which the caller can so leave to a moment that nothing waits for. The file's new
// place, or nullopt with errno. Each name tried is a stand-in call ("files.setAside"), so that a file
// that takes the name first can be staged.
std::optional<GuardedPath> setAside(const GuardedPath &file, const std::string &storeName);

// Removes what setAside left under the name in the folder (a descriptor of the file's folder), while
// the name still holds that file.
void removeSetAside(int folder, const std::string &name, const FileIdentity &file);

} // namespace files
