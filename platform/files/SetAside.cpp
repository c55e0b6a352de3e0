/*
 * Moves a file off its name by a rename within its folder, and later unlinks it. The new name has
 * the form that savingNames looks for, so removeAbandonedSaves can still find a file that
 * removeSetAside never got.
 */
#include "platform/files/SetAside.h"

#include "platform/faults/StandInCall.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

std::optional<GuardedPath> setAside(const GuardedPath &file, const std::string &storeName)
{
    struct stat status {};
    if (::fstatat(file.folder, file.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        errno = EPERM;
        return std::nullopt;
    }
    auto seed = detail::savingSeed(&file);
    // For the store name "db" the prefix is "db.saving-", and savingName adds 12 random and 4
    // check letters, 26 characters in all.
    const std::string prefix = detail::savingPrefix(storeName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        GuardedPath aside = file.sibling(detail::savingName(prefix, seed));
        if (aside.folder < 0)
            return std::nullopt;
        const faults::StandInCall call("files.setAside", aside.path());
        if (call.fault()) {
            errno = static_cast<int>(*call.fault());
            return std::nullopt;
        }
        // Whatever took the name first (another user's file in a folder they may write) is kept.
        if (::renameat2(file.folder, file.name.c_str(), aside.folder, aside.name.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        // Only a taken name is worth another try, with the seed moved on by savingName.
        if (errno != EEXIST)
            return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

void removeSetAside(int folder, const std::string &name, const FileIdentity &file)
{
    struct stat named {};
    // Device and inode must both match, so a file that took the name since stays.
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        FileIdentity{named.st_dev, named.st_ino} == file)
        ::unlinkat(folder, name.c_str(), 0);
}

} // namespace files
