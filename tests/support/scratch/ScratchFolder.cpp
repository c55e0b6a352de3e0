/*
 * Makes a uniquely named directory, steps into it on request, and on destruction steps back out
 * before deleting the tree.
 */
#include "tests/support/scratch/ScratchFolder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace testsupport {

ScratchFolder::ScratchFolder(Current current)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kiva-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    path_ = buffer.data();
    if (current == Current::Enter) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

ScratchFolder::~ScratchFolder()
{
    // Errors are dropped because an exception leaving a destructor would end the program.
    std::error_code ignored;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(const std::string &relative, const std::string &bytes) const
{
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so its buffer is flushed before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
