#include "platform/files/WholeFile.h"
#include "tests/platform/files/OtherUser.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using filestest::contentOf;
using filestest::otherUser;

std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The name a save of the store makes, as the save's clean-up recognises it.
std::string savingName(const std::string &store, const std::string &random)
{
    const std::string prefixAndRandom = files::detail::savingPrefix(store) + random;
    return prefixAndRandom + files::detail::savingCheck(prefixAndRandom);
}

// The clean-up of unfinished saves takes only what a save of this store, by this user, left: never a
// user's file with a like name, a FIFO (which it never waits on), a save that is still held, or
// another user's file.
TEST(WholeFile, TheCleanUpTakesOnlyAbandonedSavesOfItsOwn)
{
    testsupport::ScratchFolder folder;
    const fs::path store = folder.path() / "fleet-state.json";
    const std::string abandoned = savingName(store.filename(), "abandonedAAA");
    const std::string held = savingName(store.filename(), "heldBBBBBBBB");
    const std::string fifo = savingName(store.filename(), "fifoCCCCCCCC");
    const std::string theirs = savingName(store.filename(), "theirsDDDDDD");
    for (const std::string &name : {abandoned, held, theirs})
        std::ofstream(folder.path() / name) << "left\n";
    std::ofstream(folder.path() / "fleet-state.json.saving-backup") << "the user's\n";
    std::ofstream(folder.path() / "fleet-state.json.saving-XyZ123") << "the user's\n";
    ASSERT_EQ(::mkfifo((folder.path() / fifo).c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        ::chown((folder.path() / theirs).c_str(), otherUser, otherUser);
    const int holder = ::open((folder.path() / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ASSERT_TRUE(files::replaceWholeFile(store.string(), "saved\n"));
    ::close(holder);
    std::vector<std::string> expected = {"fleet-state.json", "fleet-state.json.saving-XyZ123",
                                         "fleet-state.json.saving-backup", fifo, held};
    if (root)
        expected.push_back(theirs);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder.path()), expected);
    EXPECT_EQ(contentOf(store), "saved\n");
}

// A file name may have 255 bytes: a store whose name has as many is saved all the same, its new file
// named within the bound.
TEST(WholeFile, SavesAStoreWhoseNameIsAsLongAsANameMayBe)
{
    testsupport::ScratchFolder folder;
    for (const std::size_t length : {std::size_t(1), std::size_t(241), std::size_t(242), std::size_t(255)}) {
        SCOPED_TRACE(length);
        const fs::path store = folder.path() / std::string(length, 's');
        ASSERT_TRUE(files::replaceWholeFile(store.string(), "first\n")) << std::strerror(errno);
        ASSERT_TRUE(files::replaceWholeFile(store.string(), "second\n")) << std::strerror(errno);
        EXPECT_EQ(contentOf(store), "second\n");
        EXPECT_EQ(files::readWholeFile(store.string(), 100).text, "second\n");
    }
}

// As root: a store in another user's folder is that user's, whether new or replaced; another user's
// store in a shared sticky folder is never replaced, nor is one reached through another user's link;
// the user's own link to a store still leads to it.
TEST(WholeFile, ReplacesOnlyWhatThePathRuleAllows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to plant files and links of another user";
    testsupport::ScratchFolder folder;
    const fs::path user = folder.path() / "user";
    const fs::path sticky = folder.path() / "sticky";
    fs::create_directories(user);
    fs::create_directories(sticky);
    ::chown(user.c_str(), otherUser, otherUser);
    ::chmod(sticky.c_str(), 01777);
    const fs::path secret = folder.path() / "secret";
    std::ofstream(secret) << "root only\n";
    ::chmod(secret.c_str(), 0600);
    std::ofstream(sticky / "theirs.json") << "theirs\n";
    ::chown((sticky / "theirs.json").c_str(), otherUser, otherUser);
    fs::create_symlink(secret, sticky / "link.json");
    ::lchown((sticky / "link.json").c_str(), otherUser, otherUser);
    fs::create_symlink(folder.path() / "target.json", folder.path() / "mine.json");

    EXPECT_TRUE(files::replaceWholeFile((user / "new.json").string(), "new\n"));
    struct stat made {};
    ASSERT_EQ(::stat((user / "new.json").c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, otherUser);
    EXPECT_EQ(made.st_gid, otherUser);
    EXPECT_TRUE(files::replaceWholeFile((user / "new.json").string(), "again\n"));
    ASSERT_EQ(::stat((user / "new.json").c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, otherUser);

    EXPECT_FALSE(files::replaceWholeFile((sticky / "theirs.json").string(), "root's\n"));
    EXPECT_EQ(contentOf(sticky / "theirs.json"), "theirs\n");
    EXPECT_FALSE(files::replaceWholeFile((sticky / "link.json").string(), "root's\n"));
    EXPECT_FALSE(files::readWholeFile((sticky / "link.json").string(), 100).read);
    EXPECT_EQ(contentOf(secret), "root only\n");
    EXPECT_TRUE(fs::is_symlink(sticky / "link.json"));

    EXPECT_TRUE(files::replaceWholeFile((folder.path() / "mine.json").string(), "through my link\n"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "mine.json"));
    EXPECT_EQ(contentOf(folder.path() / "target.json"), "through my link\n");
    EXPECT_EQ(namesIn(sticky), (std::vector<std::string>{"link.json", "theirs.json"}));
}

} // namespace
