/*
 * Plants files and links for a test and later tells whether a planted file is still as it was.
 * plant returns a record of the bytes and owner it set up, and untouched compares the disk with
 * that record after the code under test has run.
 */
#include "PlantedFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace installtest {

PlantedFile plant(const std::string &path, const std::string &content, uid_t owner)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), 0600);
    // Only root may give a file away. For another user the record holds the effective user
    // instead, so that untouched compares with the real owner.
    if (::geteuid() != 0)
        return {path, content, ::geteuid()};
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    return {path, content, owner};
}

::testing::AssertionResult untouched(const PlantedFile &file)
{
    struct stat status {};
    // lstat looks at the path itself, so a link put in place of the file is reported and not
    // followed to its target.
    if (::lstat(file.path.c_str(), &status) != 0)
        return ::testing::AssertionFailure() << file.path << " is gone";
    if (!S_ISREG(status.st_mode))
        return ::testing::AssertionFailure() << file.path << " is no longer a regular file";
    if (status.st_uid != file.owner || (status.st_mode & 07777) != 0600)
        return ::testing::AssertionFailure() << file.path << " changed owner or mode: uid " << status.st_uid
                                             << ", mode " << std::oct << (status.st_mode & 07777);
    if (const std::string now = contentOf(file.path); now != file.content)
        return ::testing::AssertionFailure() << file.path << " now holds \"" << now << "\"";
    return ::testing::AssertionSuccess();
}

std::string contentOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The link is made first and then given away with lchown, which leaves the owner of the target
// alone. The target need not exist.
void plantLink(const std::string &path, const std::string &target, uid_t owner)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

} // namespace installtest
