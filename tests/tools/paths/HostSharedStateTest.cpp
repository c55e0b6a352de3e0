#include "PathSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

    // A run as a member of the group, with umask 002 as a group's members set it.
    static std::string asMember(uid_t user)
    {
        return "umask 002; setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(group) +
               " --groups=" + std::to_string(group);
    }

    // A folder of the group with the given mode (2775: setgid; 3775: setgid and sticky) that holds
    // the package, the drive root and the state; the settings that point the host there.
    std::string groupFolder(mode_t mode) const
    {
        const fs::path shared = root() / "group";
        fs::create_directories(shared / "package");
        for (const auto &file : fs::directory_iterator(package()))
            fs::copy_file(file.path(), shared / "package" / file.path().filename());
        for (const fs::path &own : {shared, shared / "package"}) {
            ::chown(own.c_str(), 0, group);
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
    EXPECT_TRUE(has(afterDeletion.output, "Updated: the enclosure processors now run 2.14.\n"))
        << afterDeletion.output;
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

} // namespace
