#pragma once

#include <string>

#include <sys/stat.h>

namespace testsupport {

// What tells a file from its replacement or a rewrite: its inode, size and time of change; empty
// when there is no file. Cheaper than the bytes of a large store.
inline std::string fileMark(const std::string &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(status.st_ino) + "/" + std::to_string(status.st_size) + "/" +
           std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

} // namespace testsupport
