/*
 * Exercises path checking and the file operations built on it, mostly as root, with links, files
 * and devices of another user laid in their way. A name goes through guardPath, which gives either
 * a resolved path or a problem text; openGuarded, mayReplace, removeGuarded and renameGuarded take
 * that resolved path and apply rules of their own on ownership and file type. The fixture lays out
 * the folders and a secret file whose content, owner and mode must survive. The last test works
 * without the fixture and covers names of the process's own pipe.
 */
#include "platform/files/GuardedPath.h"
#include "tests/platform/files/OtherUser.h"
#include "tests/support/planted/UserPlants.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using filestest::contentOf;
using filestest::otherUser;

// Uses lstat, so a symbolic link is described as itself and not as the file it points to.
struct stat statusOf(const fs::path &path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// A root's file that only root may read, and, beside it, the folders another user can shape: a
// shared sticky folder and a folder of that user's own. Links and files "of the other user" belong
// to uid 65534.
class GuardedPaths : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so nothing is tried on folders
        // that were never laid out.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to plant links and files that belong to another user";
        ::chmod(root().c_str(), 0755);
        secret = scratch.write("secret", "root only\n");
        ::chmod(secret.c_str(), 0600);
        fs::create_directories(root() / "real" / "inner");
        // The mode is set by a separate chmod because the umask would cut down the one given at
        // creation. With 01777 anyone may add entries, but an ordinary user may not remove or
        // rename those of others.
        fs::create_directories(sticky());
        ::chmod(sticky().c_str(), 01777);
        fs::create_directories(userFolder());
        ::chown(userFolder().c_str(), otherUser, otherUser);
    }

    fs::path root() const { return scratch.path(); }
    fs::path sticky() const { return root() / "sticky"; }
    fs::path userFolder() const { return root() / "user"; }

    // The owner is changed with lchown, which acts on the link itself; chown would follow it and
    // give away the target, which for several links is the secret file.
    void link(const fs::path &target, const fs::path &at, uid_t owner) const
    {
        fs::create_symlink(target, at);
        ::lchown(at.c_str(), owner, owner);
    }
    // Hands back the path, so a caller can make the file and name it in one expression.
    fs::path fileOf(const fs::path &at, uid_t owner, const std::string &bytes = "theirs\n") const
    {
        std::ofstream(at, std::ios::binary) << bytes;
        ::chown(at.c_str(), owner, owner);
        return at;
    }
    // Looks at content, owner and mode because a write, a chown and a chmod that went through a
    // link would each show in a different one.
    void expectSecretUntouched() const
    {
        EXPECT_EQ(contentOf(secret), "root only\n");
        EXPECT_EQ(statusOf(secret).st_uid, 0u);
        EXPECT_EQ(statusOf(secret).st_mode & 07777, 0600u);
    }

    testsupport::ScratchFolder scratch;
    fs::path secret;
};

// A folder on the way that is there but cannot be entered (a run short of descriptors) is said as
// one that cannot be opened: "cannot be made" would send the user looking for a missing folder.
TEST_F(GuardedPaths, AFolderThatIsThereButCannotBeEnteredIsNotCalledMissing)
{
    const std::string problem = UserPlants::asOtherUser([&] {
        // One descriptor left: the walk opens "/" and nothing after it.
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        // The limit is one more than the highest number allowed: if the lowest free descriptor is
        // 7, a limit of 8 lets 7 be opened and makes the next open fail.
        const rlimit one{static_cast<rlim_t>(lowestFree) + 1, static_cast<rlim_t>(lowestFree) + 1};
        if (::setrlimit(RLIMIT_NOFILE, &one) != 0)
            return std::string("no limit");
        return files::guardPath((root() / "real" / "new" / "f").string(), files::MakeFolders::Yes).problem;
    });
    // The path's first element is "/" and the next is the top folder, the first one the walk has
    // to open after "/". For a scratch folder under /tmp this gives "/tmp".
    const std::string first = "/" + std::next(root().begin())->string();
    EXPECT_NE(problem.find("the folder " + first + " cannot be opened: Too many open files"), std::string::npos)
        << problem;
    // Folder making was asked for, yet the failed walk must leave nothing behind.
    EXPECT_FALSE(fs::exists(root() / "real" / "new"));
}

TEST_F(GuardedPaths, RefusesAnotherUsersLinkAtEveryStepAndFollowsTrustedOnes)
{
    link(secret, sticky() / "final", otherUser);
    link(root() / "real", sticky() / "hop", otherUser);
    link(secret, userFolder() / "final", otherUser);
    link(root() / "real", root() / "mine", 0);
    // A relative target counts from the folder that holds the link, so this leads to mine/inner
    // and, through mine, to real/inner.
    link("mine/inner", root() / "chain", 0);
    link(secret, root() / "mine-secret", 0);
    // Root owns this link but not the one it leads to, so each link in a chain has to be judged by
    // its own owner.
    link(sticky() / "final", root() / "to-untrusted", 0);
    link("loop2", root() / "loop1", 0);
    link("loop1", root() / "loop2", 0);
    link("real/", root() / "slash", 0);

    struct Case {
        const char *name;
        fs::path path;
        std::string resolved; // empty: refused
        std::string mentions;
    };
    // Dot-dot is applied after links are followed: chain leads to real/inner, whose parent is
    // real, so chain/../f becomes real/f. Shortening the text first would have given f directly
    // under the root folder.
    const Case cases[] = {
        {"another user's final link in a sticky folder", sticky() / "final", "", "sticky/final belongs to user 65534"},
        {"another user's link as a folder on the way", sticky() / "hop" / "file", "",
         "sticky/hop belongs to user 65534"},
        {"another user's final link in that user's folder", userFolder() / "final", "", "user/final belongs"},
        {"a trusted link leading to an untrusted one", root() / "to-untrusted", "", "sticky/final belongs"},
        {"root's links, chained", root() / "chain" / "f", (root() / "real" / "inner" / "f").string(), ""},
        {"root's final link", root() / "mine-secret", secret.string(), ""},
        {"dot-dot after a link is the target's parent", root() / "chain" / ".." / "f", (root() / "real" / "f").string(),
         ""},
        {"a link loop", root() / "loop1", "", "Too many levels of symbolic links"},
        {"a folder", root() / "real", "", "real is a folder"},
        {"a link to a folder, written with a slash", root() / "slash", "", "names a folder"},
        {"a final dot-dot", root() / "real" / "..", "", "names a folder"},
        {"a path ending in a slash", root().string() + "/real/new/", "", "ends in a slash"},
        {"an empty path", "", "", "empty"},
        {"a missing folder", root() / "nowhere" / "f", "", "nowhere does not exist"},
        {"a regular file as a folder", secret / "f", "", "secret is not a folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const files::Guarded guarded = files::guardPath(c.path.string(), files::MakeFolders::No);
        if (c.resolved.empty()) {
            EXPECT_FALSE(guarded.path);
            EXPECT_NE(guarded.problem.find(c.mentions), std::string::npos) << guarded.problem;
            // A problem has to stay on one line.
            EXPECT_EQ(guarded.problem.find('\n'), std::string::npos);
        } else {
            ASSERT_TRUE(guarded.path) << guarded.problem;
            EXPECT_EQ(guarded.path->path(), c.resolved);
        }
    }
    EXPECT_FALSE(fs::exists(root() / "real" / "new"));
    expectSecretUntouched();
}

TEST_F(GuardedPaths, TakesRelativePathsFromTheCurrentFolder)
{
    testsupport::ScratchFolder current(testsupport::ScratchFolder::Current::Enter);
    fs::create_directories(current.path() / "a");
    const files::Guarded guarded = files::guardPath("a/../a/./f", files::MakeFolders::No);
    ASSERT_TRUE(guarded.path) << guarded.problem;
    // The expected side is made canonical because the result has links resolved, also those above
    // the current folder. The steps a, .., a, . and f come down to a/f.
    EXPECT_EQ(guarded.path->path(), (fs::canonical(current.path()) / "a" / "f").string());
}

TEST_F(GuardedPaths, FoldersMadeInAnotherUsersFolderAreThatUsers)
{
    const files::Guarded guarded = files::guardPath((userFolder() / "a" / "b" / "f").string(), files::MakeFolders::Yes);
    ASSERT_TRUE(guarded.path) << guarded.problem;
    // A new folder takes its owner from the folder it is made in, so a follows the user's folder
    // and b follows a. Below, mine leads to root's real folder, and c therefore belongs to root.
    EXPECT_EQ(statusOf(userFolder() / "a").st_uid, otherUser);
    EXPECT_EQ(statusOf(userFolder() / "a" / "b").st_gid, otherUser);
    ASSERT_TRUE(files::guardPath((root() / "mine" / "c" / "f").string(), files::MakeFolders::Yes).path);
    EXPECT_EQ(statusOf(root() / "real" / "c").st_uid, 0u);

    // Made through another user's link: refused before anything is made where it points.
    link(root() / "real", sticky() / "hop", otherUser);
    EXPECT_FALSE(files::guardPath((sticky() / "hop" / "d" / "f").string(), files::MakeFolders::Yes).path);
    EXPECT_FALSE(fs::exists(root() / "real" / "d"));
}

TEST_F(GuardedPaths, CreatesForTheFoldersOwnerAndNeverThroughALinkPlantedAfterTheCheck)
{
    std::string problem;
    // A last name that does not exist yet is accepted, even though no folders may be made, since
    // its folder is there.
    const files::Guarded mine = files::guardPath((userFolder() / "new").string(), files::MakeFolders::No);
    ASSERT_TRUE(mine.path);
    const int made = files::openGuarded(*mine.path, O_WRONLY | O_CREAT, 0644, problem);
    ASSERT_GE(made, 0) << problem;
    ::close(made);
    // The process runs as root, so without a change of owner the new file would belong to root
    // inside the user's folder.
    EXPECT_EQ(statusOf(userFolder() / "new").st_uid, otherUser);

    const files::Guarded raced = files::guardPath((sticky() / "late").string(), files::MakeFolders::No);
    ASSERT_TRUE(raced.path);
    // The check has already passed with nothing at this name. If the open followed the link now,
    // O_TRUNC would empty the secret file, so the open has to refuse a link by itself.
    link(secret, sticky() / "late", otherUser);
    EXPECT_LT(files::openGuarded(*raced.path, O_WRONLY | O_CREAT | O_TRUNC, 0644, problem), 0);
    EXPECT_NE(problem.find("symbolic link"), std::string::npos) << problem;
    expectSecretUntouched();
}

TEST_F(GuardedPaths, OpensOnlyRegularFilesAndNeverWaits)
{
    ASSERT_EQ(::mkfifo((root() / "fifo").c_str(), 0666), 0);
    ASSERT_EQ(::mknod((root() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod((userFolder() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ::chown((userFolder() / "null").c_str(), otherUser, otherUser);
    fileOf(sticky() / "theirs", otherUser);
    fileOf(userFolder() / "theirs", otherUser);

    struct Case {
        const char *name;
        fs::path path;
        int flags;
        bool allowDevice;
        bool opens;
    };
    // Ownership is weighed against the folder: the other user's file may be written in that user's
    // own folder, but in the sticky one it may be read and not truncated. Allowing devices admits
    // root's device, not the other user's, and a FIFO without a reader fails at once where a plain
    // open for writing would wait.
    const Case cases[] = {
        {"a FIFO, read", root() / "fifo", O_RDONLY, false, false},
        {"a FIFO, written", root() / "fifo", O_WRONLY, false, false},
        {"a FIFO that nothing reads, as a device", root() / "fifo", O_WRONLY, true, false},
        {"root's device", root() / "null", O_WRONLY, false, false},
        {"root's device, as a device", root() / "null", O_WRONLY, true, true},
        {"another user's device, as a device", userFolder() / "null", O_WRONLY, true, false},
        {"another user's file in a sticky folder, read", sticky() / "theirs", O_RDONLY, false, true},
        {"another user's file in a sticky folder, truncated", sticky() / "theirs", O_WRONLY | O_TRUNC, false, false},
        {"another user's file in that user's folder, written", userFolder() / "theirs", O_WRONLY, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const files::Guarded guarded = files::guardPath(c.path.string(), files::MakeFolders::No);
        // The path check accepts every one of these names, FIFOs and devices included; refusing
        // them is left to openGuarded.
        ASSERT_TRUE(guarded.path) << guarded.problem;
        std::string problem;
        // An open that waits fails the case in seconds rather than holding the program.
        const UserPlants::WaitGuard guard;
        const int descriptor = files::openGuarded(*guarded.path, c.flags, 0644, problem, c.allowDevice);
        EXPECT_FALSE(guard.interrupted()) << "the open waited";
        EXPECT_EQ(descriptor >= 0, c.opens) << problem;
        if (descriptor >= 0) {
            // The caller must get a blocking descriptor however it was opened, because later reads
            // or writes on a nonblocking one could fail instead of waiting.
            EXPECT_EQ(::fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
            ::close(descriptor);
        } else {
            EXPECT_NE(problem.find(c.path.filename().string()), std::string::npos) << problem;
        }
    }
    // Truncation happens during the open itself, so the refusal has to come before the file is
    // opened with that flag.
    EXPECT_EQ(contentOf(sticky() / "theirs"), "theirs\n");
}

TEST_F(GuardedPaths, RemovesAndReplacesOnlyWhatTheRulesAllow)
{
    ASSERT_EQ(::mkfifo((root() / "fifo").c_str(), 0666), 0);
    ASSERT_EQ(::mknod((root() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    fileOf(sticky() / "theirs", otherUser);
    fileOf(sticky() / "mine", 0);
    fileOf(userFolder() / "theirs", otherUser);
    link(secret, root() / "link", 0);
    // Each operation gets a path checked just before it, moved out of the local result.
    auto guarded = [](const fs::path &path) {
        files::Guarded g = files::guardPath(path.string(), files::MakeFolders::No);
        EXPECT_TRUE(g.path) << g.problem;
        return std::move(*g.path);
    };

    EXPECT_FALSE(files::mayReplace(guarded(sticky() / "theirs")));
    EXPECT_TRUE(files::mayReplace(guarded(sticky() / "mine")));
    EXPECT_TRUE(files::mayReplace(guarded(userFolder() / "theirs")));

    EXPECT_FALSE(files::removeGuarded(guarded(sticky() / "theirs")));
    EXPECT_FALSE(files::removeGuarded(guarded(root() / "fifo")));
    // The path is put together by hand from an open folder, its name and the entry's name.
    // guardPath would follow root's link and hand back the secret file, so the link itself would
    // never be tried.
    EXPECT_FALSE(files::removeGuarded(files::GuardedPath(::open(root().c_str(), O_PATH), root(), "link")));
    EXPECT_TRUE(fs::is_symlink(root() / "link"));
    EXPECT_TRUE(files::removeGuarded(guarded(sticky() / "mine")));
    EXPECT_FALSE(fs::exists(sticky() / "mine"));

    // Both refused renames must leave the source in place, since the third one still moves it.
    const fs::path source = fileOf(root() / "source", 0, "new\n");
    // A rename would put a regular file where the device node stands, which is why the node's type
    // is checked afterwards.
    EXPECT_FALSE(files::renameGuarded(guarded(source), guarded(root() / "null")));
    EXPECT_FALSE(files::renameGuarded(guarded(source), guarded(sticky() / "theirs")));
    EXPECT_TRUE(S_ISCHR(statusOf(root() / "null").st_mode));
    EXPECT_EQ(contentOf(sticky() / "theirs"), "theirs\n");
    EXPECT_TRUE(files::renameGuarded(guarded(source), guarded(userFolder() / "theirs")));
    EXPECT_EQ(contentOf(userFolder() / "theirs"), "new\n");
    expectSecretUntouched();
}

// The run's own pipe or terminal that another user made (a run as root started from a user's shell:
// `sudo ... | cat`, or on that user's terminal) is still the run's own descriptor: the run already
// writes its output there, so a name that reaches it is that descriptor, shared, whoever owns it;
// another user's device reached by its own name stays refused.
TEST_F(GuardedPaths, TheRunsOwnPipeOrTerminalIsItsOwnWhoeverMadeIt)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Both ends of a pipe share one inode, so changing the owner through the write end changes it
    // for the whole pipe.
    ASSERT_EQ(::fchown(ends[1], otherUser, otherUser), 0);
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    // Copied into a string because ptsname may reuse its buffer at the next call.
    const std::string device = ::ptsname(terminal);
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // This follows grantpt, which is meant to give the terminal to the calling user and could
    // otherwise undo the change.
    ASSERT_EQ(::fchown(held, otherUser, otherUser), 0);

    struct Case {
        const char *name;
        int descriptor;
        // Where bytes written to the descriptor come out: the pipe's read end, or the master side
        // of the terminal.
        int reader;
    };
    const Case cases[] = {{"another user's pipe", ends[1], ends[0]}, {"another user's terminal", held, terminal}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string number = std::to_string(c.descriptor);
        for (const std::string &name : {"/proc/self/fd/" + number, "/dev/fd/" + number}) {
            SCOPED_TRACE(name);
            const files::Guarded guarded = files::guardPath(name, files::MakeFolders::No);
            ASSERT_TRUE(guarded.path) << guarded.problem;
            std::string problem;
            // The flags are those for writing an ordinary file anew; O_CREAT and O_TRUNC have
            // nothing to create or cut on a pipe or terminal.
            const int descriptor = files::openGuarded(*guarded.path, O_WRONLY | O_CREAT | O_TRUNC, 0644, problem, true);
            ASSERT_GE(descriptor, 0) << problem;
            // The text has no newline, which a terminal could turn into two characters, so six
            // bytes go in and six come out on both kinds.
            EXPECT_EQ(::write(descriptor, "report", 6), 6);
            ::close(descriptor);
            char read[6] = {};
            EXPECT_EQ(::read(c.reader, read, sizeof read), 6);
            EXPECT_EQ(std::string(read, sizeof read), "report");
        }
    }
    const files::Guarded byName = files::guardPath(device, files::MakeFolders::No);
    ASSERT_TRUE(byName.path) << byName.problem;
    std::string problem;
    // The path check passes and devices are allowed, yet the open is refused: reached by its own
    // name, the terminal is judged by its owner, although the process still holds it open.
    EXPECT_LT(files::openGuarded(*byName.path, O_WRONLY, 0644, problem, true), 0) << "another user's terminal by name";
    ::close(held);
    ::close(terminal);
    ::close(ends[0]);
    ::close(ends[1]);
}

// A name that reaches one of the run's own descriptors whose file has no path (a pipe, through
// /proc/self/fd/N or /dev/fd/N) is that descriptor's file: opened through its link and written in
// place as a device or pipe, not taken for a missing name in a folder; as a regular file, or as a
// folder on the way, it is refused.
TEST(GuardedPathDescriptors, ANameOfTheRunsOwnPipeIsThatPipe)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const std::string number = std::to_string(ends[1]);
    for (const std::string &name : {"/proc/self/fd/" + number, "/dev/fd/" + number}) {
        SCOPED_TRACE(name);
        const files::Guarded guarded = files::guardPath(name, files::MakeFolders::No);
        ASSERT_TRUE(guarded.path) << guarded.problem;
        std::string problem;
        // The same name is tried first without leave for devices and then with it, so the last
        // argument alone decides whether the pipe may be opened.
        EXPECT_LT(files::openGuarded(*guarded.path, O_WRONLY, 0644, problem), 0) << "not a regular file";
        const int descriptor = files::openGuarded(*guarded.path, O_WRONLY | O_CREAT | O_TRUNC, 0644, problem, true);
        ASSERT_GE(descriptor, 0) << problem;
        EXPECT_EQ(::write(descriptor, "report", 6), 6);
        ::close(descriptor);
        char read[6] = {};
        // The write has to come first, because reading an empty pipe whose write end is still open
        // would wait.
        EXPECT_EQ(::read(ends[0], read, sizeof read), 6);
        EXPECT_EQ(std::string(read, sizeof read), "report");
        // A pipe cannot be a folder on the way, and the path check itself refuses this, before any
        // open.
        EXPECT_FALSE(files::guardPath(name + "/inner", files::MakeFolders::No).path);
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace
