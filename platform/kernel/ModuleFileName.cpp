/*
 * Finds the program's path by reading the link /proc/self/exe.
 */
#include "platform/kernel/ModuleFileName.h"

#include <algorithm>

#include <unistd.h>

namespace kernel {

std::string moduleFileName()
{
    constexpr std::size_t longest = 259;
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0)
        return {};
    // readlink writes no terminating null, so the length it returns bounds the string.
    return std::string(path, std::min(static_cast<std::size_t>(length), longest));
}

} // namespace kernel
