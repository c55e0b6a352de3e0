#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Stands in for the system's file copy, deletion and rename on system paths (mapped by the path
// layer), with the system's error codes. A file that a test marks in use (FilesControl.h) refuses
// to be written, deleted or renamed with a sharing violation, as an open file on the system does;
// it can still be read.
//
// Every path goes through the guarded walk (GuardedPath.h): a symbolic link of another user than
// the effective one or root, as the name or as a folder on the way, makes the path name no file
// (NameNotResolved), and only regular files are touched; in a sticky folder that others can
// write, another user's file is left alone (CannotAccessFile). Neither is an error that a caller
// retries at the next restart.
namespace files {

enum FileError : std::uint32_t {
    FileSuccess = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    FileAccessDenied = 5,
    SharingViolation = 32,
    LockViolation = 33,
    FileExists = 80,
    AlreadyExists = 183,
    CannotAccessFile = 1920,
    NameNotResolved = 1921,
    UserMappedFile = 1224,
};

// A file that is there is written in place and keeps its owner and mode; a new one takes the
// source's mode.
std::uint32_t copyFile(std::string_view source, std::string_view destination, bool failIfExists);
std::uint32_t deleteFile(std::string_view path);
// Fails with AlreadyExists when the new name is taken.
std::uint32_t moveFile(std::string_view from, std::string_view to);
// The system path of a file that does not exist yet in the folder, made of the stem, a number and
// the extension; the file is created empty so no other caller takes the name. Any name that is
// there, a dangling link too, is passed over. Empty when the folder cannot take the file.
std::string uniqueFileName(std::string_view folder, std::string_view stem, std::string_view extension);

// Writes the text as the whole file, over the file that is there (keeping its owner and mode) or
// as a new one.
bool writeTextFile(std::string_view windowsPath, std::string_view text);

} // namespace files
