#include "platform/files/SetAside.h"
#include "platform/files/WholeFile.h"
#include "tests/platform/files/OtherUser.h"
#include "tests/platform/files/SaveContest.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using filestest::contentOf;
using filestest::otherUser;
using testsupport::namesIn;

// The name a save of the store makes, as the save's clean-up recognises it.
std::string savingName(const std::string &store, const std::string &random)
{
    const std::string prefixAndRandom = files::detail::savingPrefix(store) + random;
    return prefixAndRandom + files::detail::savingCheck(prefixAndRandom);
}

// The clean-up of unfinished saves takes only what a save of this store, by this user, left: never a
// user's file with a like name (even one as long as a save's, whose check letters do not match), a
// FIFO (which it never waits on), a save that is still held, or another user's file.
TEST(WholeFile, TheCleanUpTakesOnlyAbandonedSavesOfItsOwn)
{
    testsupport::ScratchFolder folder;
    const fs::path store = folder.path() / "fleet-state.json";
    const std::string abandoned = savingName(store.filename(), "abandonedAAA");
    const std::string held = savingName(store.filename(), "heldBBBBBBBB");
    const std::string fifo = savingName(store.filename(), "fifoCCCCCCCC");
    const std::string theirs = savingName(store.filename(), "theirsDDDDDD");
    std::string lookAlike = savingName(store.filename(), "lookAlikeEEE");
    lookAlike.back() = lookAlike.back() == 'z' ? 'y' : 'z';
    for (const std::string &name : {abandoned, held, theirs, lookAlike})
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
    std::vector<std::string> expected = {
        "fleet-state.json", "fleet-state.json.saving-XyZ123", "fleet-state.json.saving-backup", fifo, held, lookAlike};
    if (root)
        expected.push_back(theirs);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder.path()), expected);
    EXPECT_EQ(contentOf(store), "saved\n");
}

// Another user who may read the folder opens each save's new file when the save locks it and when it
// flushes it, before the save goes on, and takes a shared lock on what it opens: as root, no save's
// new file can be opened before it is whole on the disk, no save waits for them, and a new store
// still takes the mode that the umask leaves.
TEST(WholeFile, AnotherUserHoldsNoSave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to watch as another user";
    testsupport::ScratchFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const fs::path store = folder.path() / "fleet-state.json";
    const mode_t umask = ::umask(022);
    const filestest::SaveContest::Outcome contest = filestest::SaveContest::run(
        [&] {
            bool saved = true;
            for (int save = 0; save < 50; ++save)
                saved = files::replaceWholeFile(store.string(), "saved " + std::to_string(save) + "\n") && saved;
            return saved;
        },
        100);
    ::umask(umask);

    ASSERT_EQ(contest.problem, "");
    EXPECT_EQ(contest.opened, 0) << "the other user opened a save's new file before it was whole";
    EXPECT_FALSE(contest.waited) << "a save waited for the other user to let go";
    EXPECT_TRUE(contest.saved);
    EXPECT_EQ(contentOf(store), "saved 49\n");
    EXPECT_EQ(fs::status(store).permissions(), fs::perms(0644));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"fleet-state.json"});
}

// Made by root in another user's folder, a save's new file is that user's from the start, so they may
// open it and lock it before the save does: the save never waits for them, and puts the store in
// place through a new file of its own.
TEST(WholeFile, ASaveNeverWaitsForTheFolderOwnerWhoHoldsItsNewFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to save in another user's folder";
    testsupport::ScratchFolder folder;
    const fs::path theirs = folder.path() / "theirs";
    fs::create_directories(theirs);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(theirs.c_str(), otherUser, otherUser), 0);
    const fs::path store = theirs / "fleet-state.json";
    const filestest::SaveContest::Outcome contest =
        filestest::SaveContest::run([&] { return files::replaceWholeFile(store.string(), "saved\n"); }, 1);

    ASSERT_EQ(contest.problem, "");
    EXPECT_EQ(contest.held, 1) << "the folder's owner could not hold the save's first new file";
    EXPECT_FALSE(contest.waited) << "the save waited for the folder's owner to let go";
    EXPECT_TRUE(contest.saved);
    EXPECT_EQ(contentOf(store), "saved\n");
    struct stat saved {};
    ASSERT_EQ(::stat(store.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, otherUser);
    EXPECT_EQ(namesIn(theirs), std::vector<std::string>{"fleet-state.json"});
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

// As root: a save over a user's store in a folder of root's keeps the store the user's, with its
// group and mode, rather than making it root's.
TEST(WholeFile, ARootSaveKeepsAUsersStoreTheirsInAFolderOfRoots)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to save another user's store";
    testsupport::ScratchFolder folder;
    const fs::path store = folder.path() / "fleet-state.json";
    std::ofstream(store) << "old\n";
    ASSERT_EQ(::chown(store.c_str(), otherUser, otherUser), 0);
    ASSERT_EQ(::chmod(store.c_str(), 0640), 0);
    ASSERT_TRUE(files::replaceWholeFile(store.string(), "new\n")) << std::strerror(errno);
    struct stat saved {};
    ASSERT_EQ(::stat(store.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, otherUser);
    EXPECT_EQ(saved.st_gid, otherUser);
    EXPECT_EQ(saved.st_mode & 07777, 0640u);
    EXPECT_EQ(contentOf(store), "new\n");
}

// A group's shared store stays the group's: a new store in a folder that its group may write takes
// that group, as a set-group-id folder gives it, and a member's save of another member's store
// keeps its group (its owner only root may give). Saved by children that run as a member.
TEST(WholeFile, AStoreInAFolderOfAGroupStaysTheGroups)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to save as a member of a group";
    constexpr uid_t member = 65533;
    constexpr gid_t group = 65530;
    testsupport::ScratchFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const fs::path shared = folder.path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0775), 0);
    const fs::path store = shared / "fleet-state.json";
    const auto saveAsMember = [&](const std::string &text) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(1, &group) != 0 || ::setgid(member) != 0 || ::setuid(member) != 0)
                ::_exit(2);
            ::umask(002);
            ::_exit(files::replaceWholeFile(store.string(), text) ? 0 : 1);
        }
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    struct stat saved {};
    ASSERT_TRUE(saveAsMember("new\n"));
    ASSERT_EQ(::stat(store.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_gid, group) << "a new store";
    EXPECT_EQ(saved.st_mode & 07777, 0664u);

    ASSERT_EQ(::chown(store.c_str(), otherUser, group), 0);
    ASSERT_TRUE(saveAsMember("replaced\n"));
    ASSERT_EQ(::stat(store.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, member);
    EXPECT_EQ(saved.st_gid, group) << "another member's store";
    EXPECT_EQ(saved.st_mode & 07777, 0664u);
    EXPECT_EQ(contentOf(store), "replaced\n");
}

// A save whose write fails (here past the file-size limit, with SIGXFSZ ignored, as the host has it)
// fails, and leaves the old store whole and no new file beside it. In a child process, whose limit
// and signal disposition end with it.
TEST(WholeFile, ASaveWhoseWriteFailsLeavesTheOldStoreWhole)
{
    testsupport::ScratchFolder folder;
    const fs::path store = folder.path() / "fleet-state.json";
    std::ofstream(store) << "old\n";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit small {
            16, 16
        };
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(files::replaceWholeFile(store.string(), std::string(4096, 'n')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save said it was done";
    EXPECT_EQ(contentOf(store), "old\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"fleet-state.json"});
}

// A file is set aside only where removeGuarded would remove it: the user's own regular file, never a
// folder, a link or another user's file. Set aside, it is at once gone from its name, and is what a
// killed save of the store leaves: the store's next save removes it, and removeSetAside removes it
// only while its name still holds it.
TEST(WholeFile, SetsAsideOnlyTheUsersOwnFileAndFreesItOnlyWhileItsNameHoldsIt)
{
    enum class Planted { OwnFile, Folder, Link, OthersFile };
    struct Case {
        const char *name;
        Planted planted;
        bool setAside;
    };
    const Case cases[] = {
        {"the user's own file", Planted::OwnFile, true},
        {"a folder", Planted::Folder, false},
        {"the user's own link", Planted::Link, false},
        {"another user's file", Planted::OthersFile, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.planted == Planted::OthersFile && ::geteuid() != 0)
            continue;
        testsupport::ScratchFolder folder;
        const fs::path named = folder.path() / "record.txt";
        if (c.planted == Planted::Folder)
            fs::create_directory(named);
        else if (c.planted == Planted::Link)
            fs::create_symlink(folder.path() / "target.txt", named);
        else
            std::ofstream(named) << "named\n";
        if (c.planted == Planted::OthersFile)
            ASSERT_EQ(::chown(named.c_str(), otherUser, otherUser), 0);
        const std::vector<std::string> planted = namesIn(folder.path());
        const files::Guarded held = files::guardFolder(folder.path().string(), files::MakeFolders::No);
        ASSERT_TRUE(held.path) << held.problem;
        const files::GuardedPath at = held.path->sibling("record.txt");
        struct stat before {};
        ASSERT_EQ(::lstat(named.c_str(), &before), 0);

        const std::optional<files::GuardedPath> aside = files::setAside(at, "state.json");
        ASSERT_EQ(aside.has_value(), c.setAside);
        if (!c.setAside) {
            EXPECT_EQ(errno, EPERM);
            EXPECT_EQ(namesIn(folder.path()), planted) << "left as it was";
            continue;
        }
        EXPECT_FALSE(fs::exists(named));
        EXPECT_TRUE(files::detail::isSavingName(aside->name, files::detail::savingPrefix("state.json")));
        EXPECT_EQ(contentOf(folder.path() / aside->name), "named\n");

        // A file that took the name since is left; the file set aside is removed.
        const files::FileIdentity file{before.st_dev, before.st_ino};
        fs::rename(folder.path() / aside->name, folder.path() / "kept.txt");
        std::ofstream(folder.path() / aside->name) << "another file\n";
        files::removeSetAside(aside->folder, aside->name, file);
        EXPECT_EQ(contentOf(folder.path() / aside->name), "another file\n");
        fs::rename(folder.path() / "kept.txt", folder.path() / aside->name);
        files::removeSetAside(aside->folder, aside->name, file);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{});
        // Set aside and left, as a run killed before it freed the file leaves it.
        std::ofstream(named) << "named\n";
        ASSERT_TRUE(files::setAside(at, "state.json"));
        ASSERT_TRUE(files::replaceWholeFile((folder.path() / "state.json").string(), "saved\n"));
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"state.json"});
    }
}

} // namespace
