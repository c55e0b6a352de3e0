/*
 * Looks for a permission that stops a save, first on the state itself, then on its folder, and
 * describes the first one found.
 */
#include "SaveObstacle.h"

#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ownership(const struct stat &file)
{
    // The mask leaves at most four octal digits, so eight bytes suffice; 0640 prints as "640".
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(file.st_mode & 07777));
    return "user " + std::to_string(file.st_uid) + "'s, group " + std::to_string(file.st_gid) + "'s, mode " + mode;
}

} // namespace

std::string saveObstacle(const std::string &stateFile)
{
    const std::filesystem::path state(stateFile);
    struct stat status {};
    // A state that does not exist fails stat and is passed over, leaving its folder to decide.
    if (::stat(stateFile.c_str(), &status) == 0 && ::access(stateFile.c_str(), W_OK) != 0)
        return "this user may not write the state: it is " + ownership(status);
    const std::string folder = state.parent_path().string();
    if (::stat(folder.c_str(), &status) == 0 && ::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + folder + ", where a save puts the new state, takes no new file from this user: it is " +
               ownership(status);
    return {};
}
