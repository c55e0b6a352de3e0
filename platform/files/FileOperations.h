#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Stands in for the system's file copy, deletion and rename on system paths (mapped by the path
// layer), with the system's error codes. A file that a test marks in use (FilesControl.h) refuses
// to be written, deleted or renamed with a sharing violation, as an open file on the system does;
// it can still be read.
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
    UserMappedFile = 1224,
};

std::uint32_t copyFile(std::string_view source, std::string_view destination, bool failIfExists);
std::uint32_t deleteFile(std::string_view path);
// Fails with AlreadyExists when the new name is taken.
std::uint32_t moveFile(std::string_view from, std::string_view to);
// The system path of a file that does not exist yet in the folder, made of the stem, a number and
// the extension; the file is created empty so no other caller takes the name.
std::string uniqueFileName(std::string_view folder, std::string_view stem, std::string_view extension);

} // namespace files
