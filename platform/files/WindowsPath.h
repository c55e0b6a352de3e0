#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace files {

// Stands in for the system's drive-letter paths. A path that starts with a drive ("C:\zovsystem\log"
// or "C:") lives in a folder of its own under the drive root, named after the upper-case letter
// ("<root>/C/zovsystem/log"); every other path keeps its place and only its backslashes become
// slashes. A drive path never leaves its drive: its ".." is taken within the drive, and one that
// climbs above the drive's root maps to the empty path, which no file operation accepts. The drive
// root is the folder named by KIVA_DRIVE_ROOT, else a folder under the user's state folder; with
// neither, a drive path maps to the empty path too. Mapping a drive path creates the drive's folder,
// since a drive is always there on the real system, through the guarded walk (GuardedPath.h) as
// every folder made here; nothing else is created.
std::string nativePath(std::string_view windowsPath);

// The file that the path names, as a person finds it: the native path, made absolute against the
// current folder (the host takes a relative name in the options from the package folder, which it
// enters). Empty when the path names no file.
std::string shownPath(std::string_view windowsPath);

// The folder that holds the drives, as described above; empty when there is none.
std::string driveRoot();

// XDG_STATE_HOME, else HOME's ".local/state", else that of the home folder that the user database
// gives the effective user (root's for root); none when the user has no home folder there.
std::optional<std::string> userStateFolder();

// Creates one folder (its parent must exist), as the system's folder creation does: false when
// the folder cannot be created or is already there. Both go through the guarded walk
// (GuardedPath.h), and a folder made by root in another user's folder takes that folder's owner.
bool createFolder(std::string_view windowsPath);
// Creates the folder and those missing on the way; true when it is there afterwards.
bool createFolders(std::string_view windowsPath);

} // namespace files
