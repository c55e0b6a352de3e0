#include "PathSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pathsandbox;

// A state that root and users, or two users of one group, take turns over.
class HostSharedState : public PathSandbox {
protected:
    static constexpr uid_t userA = 65533;
    static constexpr uid_t userB = 65534;
    static constexpr gid_t group = 65530;

    void SetUp() override
    {
        PathSandbox::SetUp();
        if (IsSkipped())
            return;
        if (std::system((std::string(asOtherUser) + " test -x '" + KIVA_UPDATE_PATH + "'").c_str()) != 0)
            GTEST_SKIP() << "user 65534 cannot run " << KIVA_UPDATE_PATH;
    }

    // A run as a member of the group (a group of their own first, as users have), with umask 002 as
    // a group's members set it.
    static std::string asMember(uid_t user)
    {
        return "umask 002; setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(user) +
               " --groups=" + std::to_string(group);
    }

    // A folder of the group with the given mode (2775: setgid; 3775: setgid and sticky) and owner
    // that holds the package, the drive root and the state; the settings that point the host there.
    std::string groupFolder(mode_t mode, uid_t owner = 0) const
    {
        const fs::path shared = root() / "group";
        fs::create_directories(shared / "package");
        for (const auto &file : fs::directory_iterator(package()))
            fs::copy_file(file.path(), shared / "package" / file.path().filename());
        for (const fs::path &own : {shared, shared / "package"}) {
            ::chown(own.c_str(), owner, group);
            ::chmod(own.c_str(), mode);
        }
        return "KIVA_STATE_FILE='" + (shared / "fleet-state.json").string() + "' KIVA_DRIVE_ROOT='" +
               (shared / "drives").string() + "' KIVA_PACKAGE_DIR='" + (shared / "package").string() + "'";
    }

    static uid_t ownerOf(const fs::path &path)
    {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
    }

    fs::path lockFile() const { return stateFile().string() + ".lock"; }
};

// A lock left without its state, made the user's by a run of root's, never shuts root out: neither
// after root's first run failed on a mistyped image, nor after the user deleted the state to start
// over, as the README says.
TEST_F(HostSharedState, ALockLeftWithoutItsStateLetsRootRunAgain)
{
    shareWithOtherUser();
    const HostRun mistyped = run("/i sample-sep-2.41.srec /t Qev26 /v 2.14");
    EXPECT_EQ(mistyped.exitCode, 2) << mistyped.output;
    ASSERT_EQ(ownerOf(lockFile()), otherUser);
    ASSERT_FALSE(fs::exists(stateFile()));
    const HostRun afterFailure = run(update);
    EXPECT_EQ(afterFailure.exitCode, 0) << afterFailure.output;
    EXPECT_TRUE(has(afterFailure.output, "Updated: the enclosure processors now run 2.14.\n")) << afterFailure.output;

    fs::remove(stateFile());
    fs::remove(lockFile());
    const HostRun byUser = run(update, "", asOtherUser);
    EXPECT_EQ(byUser.exitCode, 0) << byUser.output;
    ASSERT_TRUE(fs::remove(stateFile())) << "the user starts over";
    const HostRun afterDeletion = run(update);
    EXPECT_EQ(afterDeletion.exitCode, 0) << afterDeletion.output;
    EXPECT_TRUE(has(afterDeletion.output, "Updated: the enclosure processors now run 2.14.\n")) << afterDeletion.output;
    EXPECT_EQ(ownerOf(stateFile()), otherUser);
    EXPECT_EQ(ownerOf(lockFile()), otherUser);
}

// In a group's setgid folder, the same command gives the same answer whoever saved the state last;
// where the folder is also sticky, the kernel would keep B from replacing A's state, and so does
// the host, before anything is flashed.
TEST_F(HostSharedState, TwoUsersOfAGroupTakeTurnsOverOneState)
{
    const std::string shared = groupFolder(02775);
    // "/e" flashes the installed version again, so that every run saves the state.
    const std::string again = std::string(update) + " /e";
    const uid_t turns[] = {userA, userB, userB, userA, userB};
    for (std::size_t turn = 0; turn < std::size(turns); ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1) + ", user " + std::to_string(turns[turn]));
        const HostRun result = run(again, shared, asMember(turns[turn]));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(ownerOf(root() / "group" / "fleet-state.json"), turns[turn]) << "the saver's";
    }

    fs::remove_all(root() / "group");
    const std::string sticky = groupFolder(03775);
    const HostRun byA = run(update, sticky, asMember(userA));
    EXPECT_EQ(byA.exitCode, 0) << byA.output;
    const std::string before = mark(root() / "group" / "fleet-state.json");
    const HostRun byB = run(update, sticky, asMember(userB));
    EXPECT_EQ(byB.exitCode, 2) << byB.output;
    EXPECT_TRUE(has(byB.output, "kiva-update: the state file " + (root() / "group" / "fleet-state.json").string() +
                                    " belongs to another user in a folder that others can write\n"))
        << byB.output;
    EXPECT_EQ(mark(root() / "group" / "fleet-state.json"), before);
}

// A member who may not save the state is told which permission stops them, before anything is
// flashed or listed: the state's own (its owner took the group's write away), or its folder's, where
// a save puts the new state (an admin gave the folder to another group, and the state's owner is not
// in it). A listing is refused too, saying that it needs write access.
TEST_F(HostSharedState, AMemberWhoMayNotSaveTheStateIsToldWhichPermissionStopsThem)
{
    const fs::path folder = root() / "group";
    const fs::path state = folder / "fleet-state.json";
    const std::string shared = groupFolder(02775);
    const std::string listing = "/q " + std::string(update);
    const HostRun first = run(update, shared, asMember(userA));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string before = mark(state);
    const std::string saveRefused = state.string() + ": cannot be written: Permission denied";

    ::chmod(state.c_str(), 0644);
    const std::string notTheirs = " (this user may not write the state: it is user " + std::to_string(userA) +
                                  "'s, group " + std::to_string(group) + "'s, mode 644)\n";
    const HostRun listed = run(listing, shared, asMember(userB));
    EXPECT_EQ(listed.exitCode, 2) << listed.output;
    EXPECT_TRUE(has(listed.output, "kiva-update: the state cannot be saved, so the devices are not listed (a listing "
                                   "needs write access to the state, as every run does): " +
                                       saveRefused + notTheirs))
        << listed.output;
    ::chmod(state.c_str(), 0664);

    constexpr gid_t otherGroup = group + 1;
    ::chown(folder.c_str(), 0, otherGroup);
    ::chmod(folder.c_str(), 02775);
    const HostRun byOwner = run(std::string(update) + " /e", shared, asMember(userA));
    EXPECT_EQ(byOwner.exitCode, 2) << byOwner.output;
    EXPECT_TRUE(has(byOwner.output, "kiva-update: the state cannot be saved, so nothing is flashed: " + saveRefused +
                                        " (the folder " + folder.string() +
                                        ", where a save puts the new state, takes no new file from this user: it is "
                                        "user 0's, group " +
                                        std::to_string(otherGroup) + "'s, mode 2775)\n"))
        << byOwner.output;
    EXPECT_EQ(mark(state), before);
}

// A group's members share the state and its lock however its folder was made the group's: a folder
// that the group may write but that is not set-group-id, where each member's files take their own
// group; a set-group-id folder that root's first run left to root alone and that was made the
// group's later. A lock made while only its owner could write the state is made right by root's
// next run, and a member that cannot open it until then is told whose it is and what to do.
TEST_F(HostSharedState, MembersOfAGroupShareTheStateHoweverItsFolderWasMadeTheGroups)
{
    const fs::path state = root() / "group" / "fleet-state.json";
    const std::string again = std::string(update) + " /e";
    const std::string narrow = "kiva-update: the state's lock " + state.string() +
                               ".lock cannot be opened by this user: Permission denied (it is user 0's, which only "
                               "user 0 may open). A run as root opens it to everyone who may write the "
                               "state; or remove it while no update runs\n";
    // A turn of a member, or of root (user 0) with its umask; each keeps its logs in a drive root
    // of its own.
    struct Turn {
        uid_t user;
        int exitCode;
        std::string line;
    };
    struct Case {
        const char *name;
        mode_t mode;
        uid_t owner;
        const char *rootsUmask;
        std::vector<Turn> first;
        mode_t madeTheGroups; // the folder's mode once it is made the group's after the first turns
        std::vector<Turn> then;
    };
    const std::string done = "Updated: the enclosure processors now run 2.14.\n";
    const Case cases[] = {
        {"a folder that the group may write, not set-group-id",
         0775,
         userB,
         "",
         {{userA, 0, done}, {userB, 0, done}, {userA, 0, done}, {userB, 0, done}},
         0,
         {}},
        {"a set-group-id folder made the group's after root's first run",
         02755,
         0,
         "002",
         {{0, 0, done}},
         02775,
         {{userB, 0, done}, {userA, 0, done}}},
        {"the same under a umask of 022, the state then made the group's",
         02755,
         0,
         "022",
         {{0, 0, done}},
         02775,
         {{userB, 2, narrow}, {0, 0, done}, {userB, 0, done}, {userA, 0, done}}},
    };
    const auto take = [&](const Case &c, const std::string &shared, const Turn &turn) {
        const fs::path drives = root() / ("drives-" + std::to_string(turn.user));
        fs::create_directories(drives);
        ::chown(drives.c_str(), turn.user, turn.user);
        const std::string launcher = turn.user == 0 ? "umask " + std::string(c.rootsUmask) + ";" : asMember(turn.user);
        const HostRun result = run(again, shared + " KIVA_DRIVE_ROOT='" + drives.string() + "'", launcher);
        EXPECT_EQ(result.exitCode, turn.exitCode) << result.output;
        EXPECT_TRUE(has(result.output, turn.line)) << result.output;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root() / "group");
        const std::string shared = groupFolder(c.mode, c.owner);
        for (const Turn &turn : c.first)
            take(c, shared, turn);
        if (c.madeTheGroups != 0) {
            ::chmod((root() / "group").c_str(), c.madeTheGroups);
            ::chmod((root() / "group" / "package").c_str(), c.madeTheGroups);
            ::chmod(state.c_str(), 0664);
        }
        for (const Turn &turn : c.then)
            take(c, shared, turn);
    }
}

// A run refused at the lock says what stops this user: the state or its folder that they may not
// write (a user beside root's state, a member taken out of the group, a user with root's HOME after
// root's state was deleted), where no run of root's would help; or a lock that users who may not
// write the state could open, which only its owner or root may narrow.
TEST_F(HostSharedState, ARunRefusedAtTheLockSaysWhatStopsThisUser)
{
    const fs::path shared = root() / "group" / "fleet-state.json";
    const fs::path rootsHome = root() / "roots-home";
    const fs::path rootsState = rootsHome / ".local" / "state" / "kiva" / "fleet-state.json";
    const std::string withRootsHome = "KIVA_STATE_FILE= HOME='" + rootsHome.string() + "'";
    struct Case {
        const char *name;
        std::function<std::string()> before; // the settings of the refused run
        std::string launcher;
        std::string line;
    };
    const Case cases[] = {
        {"a user beside root's state",
         [&] {
             EXPECT_EQ(run(update).exitCode, 0);
             return std::string();
         },
         asOtherUser,
         "kiva-update: the state " + stateFile().string() +
             " cannot be saved by this user (this user may not write the state: it is user 0's, group 0's, mode "
             "644)\n"},
        {"a member taken out of the group",
         [&] {
             const std::string settings = groupFolder(02775);
             EXPECT_EQ(run(update, settings, asMember(userA)).exitCode, 0);
             return settings;
         },
         "setpriv --reuid=65534 --regid=65534 --clear-groups",
         "kiva-update: the state " + shared.string() +
             " cannot be saved by this user (this user may not write the state: it is user 65533's, group 65530's, "
             "mode 664)\n"},
        {"a user with root's HOME, root's state deleted",
         [&] {
             EXPECT_EQ(run(update, withRootsHome).exitCode, 0);
             fs::remove(rootsState);
             return withRootsHome;
         },
         asOtherUser,
         "kiva-update: the state " + rootsState.string() + " cannot be saved by this user (the folder " +
             rootsState.parent_path().string() +
             ", where a save puts the new state, takes no new file from this user: it is user 0's, group 0's, mode "
             "755)\n"},
        {"a lock that others could open, of another member",
         [&] {
             const std::string settings = groupFolder(02775);
             EXPECT_EQ(run(update, settings, asMember(userA)).exitCode, 0);
             ::chmod((shared.string() + ".lock").c_str(), 0666);
             return settings;
         },
         asMember(userB),
         "kiva-update: the state's lock " + shared.string() +
             ".lock may be opened by users who may not write the state (it is user 65533's, mode 0666). A run as "
             "user 65533 or as root narrows it to those who may write the state; or remove it while no update "
             "runs\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root() / "group");
        fs::remove(stateFile());
        fs::remove(lockFile());
        const std::string settings = c.before();
        const HostRun refused = run(update, settings, c.launcher);
        EXPECT_EQ(refused.exitCode, 2) << refused.output;
        EXPECT_TRUE(has(refused.output, c.line)) << refused.output;
        EXPECT_FALSE(has(refused.output, "Installed version:")) << refused.output;
    }
}

// The lock is the folder's group's where that group may replace the state, whatever group the
// state kept from before the folder was the group's: a member's run that makes the lock (and is
// then refused, the state not being theirs to write) leaves it open to the state's owner, a member
// too. A lock that only a member may open, made before the folder was the group's, is made right by
// root's run, as the refusal says.
TEST_F(HostSharedState, TheLockFollowsTheFoldersGroupAndRootMakesItRight)
{
    const fs::path folder = root() / "group";
    const fs::path state = folder / "fleet-state.json";
    const std::string again = std::string(update) + " /e";
    // A run of the user with a drive root of their own.
    const auto runAs = [&](uid_t user, const std::string &shared, const std::string &launcher) {
        const fs::path drives = root() / ("drives-" + std::to_string(user));
        fs::create_directories(drives);
        ::chown(drives.c_str(), user, user);
        return run(again, shared + " KIVA_DRIVE_ROOT='" + drives.string() + "'", launcher);
    };

    const std::string shared = groupFolder(0755, userB);
    ::chown(folder.c_str(), userB, userB);
    EXPECT_EQ(runAs(userB, shared, asMember(userB)).exitCode, 0);
    fs::remove(state.string() + ".lock");
    ::chown(folder.c_str(), 0, group);
    ::chmod(folder.c_str(), 0775);
    const HostRun byA = runAs(userA, shared, asMember(userA));
    EXPECT_EQ(byA.exitCode, 2) << byA.output;
    EXPECT_TRUE(has(byA.output, "kiva-update: the state cannot be saved, so nothing is flashed: ")) << byA.output;
    const HostRun byOwner = runAs(userB, shared, asMember(userB));
    EXPECT_EQ(byOwner.exitCode, 0) << byOwner.output;

    fs::remove_all(folder);
    const std::string madeTheGroupsLater = groupFolder(02755, userA);
    const std::string underUmask022 = "umask 022; setpriv --reuid=" + std::to_string(userA) +
                                      " --regid=" + std::to_string(userA) + " --groups=" + std::to_string(group);
    EXPECT_EQ(runAs(userA, madeTheGroupsLater, underUmask022).exitCode, 0);
    ::chmod(folder.c_str(), 02775);
    ::chmod(state.c_str(), 0664);
    const HostRun refused = runAs(userB, madeTheGroupsLater, asMember(userB));
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_TRUE(has(refused.output, "kiva-update: the state's lock " + state.string() +
                                        ".lock cannot be opened by this user: Permission denied (it is user 65533's, "
                                        "which only user 65533 may open). A run as user 65533 or as root opens it to "
                                        "everyone who may write the state; or remove it while no update runs\n"))
        << refused.output;
    EXPECT_EQ(runAs(0, madeTheGroupsLater, "").exitCode, 0);
    const HostRun afterRoot = runAs(userB, madeTheGroupsLater, asMember(userB));
    EXPECT_EQ(afterRoot.exitCode, 0) << afterRoot.output;
}

} // namespace
