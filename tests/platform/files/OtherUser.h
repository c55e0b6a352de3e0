#pragma once

// What the path tests of this folder share: the second user whose links and files they plant (as
// root), and a file's bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/types.h>

namespace filestest {

constexpr uid_t otherUser = 65534;

inline std::string contentOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace filestest
