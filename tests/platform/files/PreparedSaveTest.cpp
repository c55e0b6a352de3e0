#include "platform/files/PreparedSave.h"
#include "tests/platform/files/OtherUser.h"
#include "tests/platform/files/SaveContest.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using filestest::contentOf;
using testsupport::namesIn;

// The names in the folder but the saves of the store.
std::vector<std::string> namesBesideTheSaves(const fs::path &folder, const std::string &store)
{
    std::vector<std::string> names = namesIn(folder);
    std::erase_if(names, [&](const std::string &name) {
        return files::detail::isSavingName(name, files::detail::savingPrefix(store));
    });
    return names;
}

// A save placed where no file holds the name never replaces or writes what holds it (a file, a
// link, even a dangling one, a FIFO, a folder): each is refused with EEXIST and left as it is, and
// the one save, written and flushed once, goes on to a free name with the whole text, leaving
// nothing behind.
TEST(PreparedSave, IsPlacedOnlyUnderAFreeName)
{
    testsupport::ScratchFolder folder;
    const fs::path secret = folder.path() / "secret";
    std::ofstream(secret) << "kept\n";
    std::ofstream(folder.path() / "file.txt") << "kept\n";
    fs::create_symlink(secret, folder.path() / "link.txt");
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling.txt");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.txt").c_str(), 0600), 0);
    fs::create_directory(folder.path() / "folder.txt");
    const std::vector<std::string> before = namesIn(folder.path());
    const files::Guarded store = files::guardPath((folder.path() / "store.txt").string(), files::MakeFolders::No);
    ASSERT_TRUE(store.path);

    std::optional<files::PreparedSave> save = files::PreparedSave::make(*store.path, files::NewFileOwner::Creator);
    ASSERT_TRUE(save);
    files::FileIdentity written;
    ASSERT_TRUE(save->write("new\n", &written));
    for (const char *held : {"file.txt", "link.txt", "dangling.txt", "fifo.txt", "folder.txt"}) {
        SCOPED_TRACE(held);
        errno = 0;
        EXPECT_FALSE(save->place(held));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(namesBesideTheSaves(folder.path(), "store.txt"), before);
    }
    EXPECT_EQ(contentOf(secret), "kept\n");
    EXPECT_EQ(contentOf(folder.path() / "file.txt"), "kept\n");
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));

    ASSERT_TRUE(save->place("free.txt"));
    save.reset();
    EXPECT_EQ(contentOf(folder.path() / "free.txt"), "new\n");
    struct stat free {};
    ASSERT_EQ(::stat((folder.path() / "free.txt").c_str(), &free), 0);
    EXPECT_EQ((files::FileIdentity{free.st_dev, free.st_ino}), written);
    EXPECT_EQ(namesIn(folder.path()).size(), before.size() + 1) << "no save left beside it";
}

// A save that is never placed leaves nothing, written or not; one whose name another
// file took meanwhile is never placed, and that file stays where it is.
TEST(PreparedSave, ThatIsNotPlacedLeavesNothingOfItsOwnAndMovesNothingElse)
{
    testsupport::ScratchFolder folder;
    const files::Guarded store = files::guardPath((folder.path() / "store.txt").string(), files::MakeFolders::No);
    ASSERT_TRUE(store.path);
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written);
        std::optional<files::PreparedSave> save = files::PreparedSave::make(*store.path, files::NewFileOwner::Creator);
        ASSERT_TRUE(save);
        ASSERT_EQ(namesIn(folder.path()).size(), 1u);
        if (written)
            ASSERT_TRUE(save->write("new\n"));
        errno = EXDEV;
        save.reset();
        EXPECT_EQ(errno, EXDEV) << "dropping a save keeps errno";
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }

    std::optional<files::PreparedSave> save = files::PreparedSave::make(*store.path, files::NewFileOwner::Creator);
    ASSERT_TRUE(save);
    ASSERT_TRUE(save->write("new\n"));
    const std::string savedAs = namesIn(folder.path()).front();
    std::ofstream(folder.path() / "other") << "another file\n";
    fs::rename(folder.path() / "other", folder.path() / savedAs);
    errno = 0;
    EXPECT_FALSE(save->place("store.txt"));
    EXPECT_EQ(errno, ENOENT);
    save.reset();
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{savedAs});
    EXPECT_EQ(contentOf(folder.path() / savedAs), "another file\n");
}

// Another user who may read the folder tries to open the save's file when it is locked and when it
// is flushed, before the save goes on: as root, nobody else may open it before it is whole on the
// disk (a save killed by then leaves what only its maker may hold); placed, it has the mode that the
// umask leaves.
TEST(PreparedSave, NobodyElseMayOpenItBeforeItIsFlushed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to watch as another user";
    testsupport::ScratchFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const files::Guarded store = files::guardPath((folder.path() / "store.txt").string(), files::MakeFolders::No);
    ASSERT_TRUE(store.path);
    const mode_t umask = ::umask(022);
    const filestest::SaveContest::Outcome contest = filestest::SaveContest::run(
        [&] {
            std::optional<files::PreparedSave> save =
                files::PreparedSave::make(*store.path, files::NewFileOwner::Creator);
            return save && save->write("new\n") && save->place("store.txt");
        },
        1);
    ::umask(umask);

    ASSERT_EQ(contest.problem, "");
    EXPECT_EQ(contest.opened, 0) << "the other user opened the save's file before it was flushed";
    EXPECT_TRUE(contest.saved);
    EXPECT_EQ(contentOf(folder.path() / "store.txt"), "new\n");
    EXPECT_EQ(fs::status(folder.path() / "store.txt").permissions(), fs::perms(0644));
}

} // namespace
