/*
 * Answers file questions by mapping the given path to a native one and asking the host file
 * system. A folder that cannot be opened lists as empty, the same as one without matches.
 */
#include "platform/files/FileQueries.h"

#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace files {

namespace {

bool sameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// A "*" tries each split of the name, the empty run first: "*c" on "bc" fails with nothing
// skipped, then matches after skipping "b".
bool matches(std::string_view name, std::string_view pattern)
{
    if (pattern.empty())
        return name.empty();
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (matches(name.substr(skip), pattern.substr(1)))
                return true;
        return false;
    }
    return !name.empty() && sameLetter(name.front(), pattern.front()) && matches(name.substr(1), pattern.substr(1));
}

} // namespace

bool isExistingFile(std::string_view path)
{
    struct stat status {};
    // Links are followed, so a dangling link is not an existing file, though the listing below
    // does include its name.
    return stat(nativePath(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::vector<std::string> listFiles(std::string_view folder, std::string_view pattern)
{
    std::vector<std::string> names;
    std::error_code error;
    const std::string native = folder.empty() ? std::string(".") : nativePath(folder);
    for (const auto &entry : std::filesystem::directory_iterator(native, error)) {
        std::error_code typeError;
        if (entry.is_directory(typeError))
            continue;
        std::string name = entry.path().filename().string();
        if (matches(name, pattern))
            names.push_back(std::move(name));
    }
    // Directory iteration has no set order; this sort is by bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> freeBytes(std::string_view path)
{
    struct statvfs volume {};
    if (statvfs(nativePath(path).c_str(), &volume) != 0)
        return std::nullopt;
    // Free blocks are counted in f_frsize units; widening first keeps the product from overflowing
    // a 32-bit type.
    return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
}

} // namespace files
