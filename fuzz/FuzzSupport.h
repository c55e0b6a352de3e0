// What the fuzz targets share: the abort that libFuzzer reports as a finding, a scratch file of the
// process's own, and the check that a target still reaches what it fuzzes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fuzzsupport {

inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

// A regular file in a private folder made once per process, holding the input: the loaders read
// files as a user's would be, one name at a time, so a descriptor's /proc link would reach nothing.
inline std::string inputFile(const char *name, const uint8_t *data, std::size_t size)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/kiva-fuzz-XXXXXX";
        require(mkdtemp(pattern) != nullptr);
        return std::string(pattern);
    }();
    const std::string path = folder + "/" + name;
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(file >= 0);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t now = ::write(file, data + written, size - written);
        require(now > 0);
        written += static_cast<std::size_t>(now);
    }
    require(::close(file) == 0);
    return path;
}

// fuzz/run first runs each target over the seeds that NAME.reaches lists, with KIVA_FUZZ_REACH
// set: there a seed that the parser refuses is a finding, so a target that no longer reaches its
// parser (a path it cannot open, a tree it does not see) fails instead of passing on refusals.
inline void reached(bool accepted, const char *what)
{
    static const bool checking = std::getenv("KIVA_FUZZ_REACH") != nullptr;
    if (!checking || accepted)
        return;
    std::fprintf(stderr, "a known-good seed did not reach %s\n", what);
    std::abort();
}

} // namespace fuzzsupport
