#include "PathSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pathsandbox;

class HostPaths : public PathSandbox {};

std::string stateSetting(const fs::path &state)
{
    return "KIVA_STATE_FILE='" + state.string() + "'";
}

// Every refused path is exit 2 with one line naming it, before the state's lock is made and before
// anything is flashed; a second run says the same, and what was planted is as it was.
TEST_F(HostPaths, RefusesAnUnusableStatePathBeforeTheLock)
{
    plantLink(secret(), sticky() / "final.json", otherUser);
    plantLink(root() / "made-by-link.json", sticky() / "dangling.json", otherUser);
    fs::create_directories(root() / "elsewhere");
    plantLink(root() / "elsewhere", sticky() / "hop", otherUser);
    plantLink(secret(), userFolder() / "state.json", otherUser);
    plantFile(sticky() / "theirs.json", "{}\n", otherUser);
    plantLink("loop2", root() / "loop1", 0);
    plantLink("loop1", root() / "loop2", 0);
    fs::create_directories(root() / "a-folder");
    const std::string linkOf65534 = " belongs to user 65534, neither this user nor root\n";

    struct Case {
        const char *name;
        fs::path state;
        std::string line;
        std::vector<fs::path> planted; // each as it was, and nothing made where it points
    };
    const std::string sticky = this->sticky().string();
    const Case cases[] = {
        {"another user's link as the state, in a sticky folder",
         this->sticky() / "final.json",
         sticky + "/final.json: the symbolic link " + sticky + "/final.json" + linkOf65534,
         {secret()}},
        {"another user's dangling link as the state",
         this->sticky() / "dangling.json",
         sticky + "/dangling.json: the symbolic link " + sticky + "/dangling.json" + linkOf65534,
         {root() / "made-by-link.json"}},
        {"another user's link as a folder on the way",
         this->sticky() / "hop" / "kiva" / "state.json",
         "the symbolic link " + sticky + "/hop" + linkOf65534,
         {root() / "elsewhere" / "kiva"}},
        {"another user's link in that user's folder",
         userFolder() / "state.json",
         (userFolder() / "state.json").string() + linkOf65534,
         {secret()}},
        {"another user's state in a sticky folder",
         this->sticky() / "theirs.json",
         "the state file " + sticky + "/theirs.json belongs to another user in a folder that others can write\n",
         {this->sticky() / "theirs.json"}},
        {"a link loop",
         root() / "loop1",
         (root() / "loop1").string() + ": Too many levels of symbolic links\n",
         {root() / "loop1.lock", root() / "loop2.lock"}},
        {"a folder",
         root() / "a-folder",
         (root() / "a-folder").string() + " is a folder\n",
         {root() / "a-folder.lock", root() / "a-folder" / ".lock"}},
        {"a path ending in a slash",
         root().string() + "/st/s.json/",
         "ends in a slash, so it names a folder\n",
         {root() / "st"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> before;
        for (const fs::path &planted : c.planted)
            before.push_back(mark(planted));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first run" : "second run");
            const HostRun refused = run(update, stateSetting(c.state));
            EXPECT_EQ(refused.exitCode, 2) << refused.output;
            EXPECT_TRUE(has(refused.output, "kiva-update: the state file ")) << refused.output;
            EXPECT_TRUE(has(refused.output, c.line)) << refused.output;
            EXPECT_EQ(std::count(refused.output.begin(), refused.output.end(), '\n'), 1) << refused.output;
        }
        for (std::size_t i = 0; i < c.planted.size(); ++i)
            EXPECT_EQ(mark(c.planted[i]), before[i]) << c.planted[i];
        EXPECT_FALSE(fs::exists(c.state.string() + ".lock"));
        expectSecretUntouched();
    }
    // The path without its slash is a file like any other.
    const HostRun plain = run(update, stateSetting(root() / "st" / "s.json"));
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
}

// The lock is never followed as a link and never taken from another user: a lock that is a link,
// dangling or not, or that another user made first in a shared folder, is refused.
TEST_F(HostPaths, RefusesALockThatIsALinkOrAnotherUsersFile)
{
    const fs::path userState = userFolder() / "fleet-state.json";
    plantLink(secret(), userState.string() + ".lock", otherUser);
    plantLink(root() / "lock-target", sticky() / "dangling.json.lock", otherUser);
    plantFile(sticky() / "first.json.lock", "", otherUser);
    struct Case {
        const char *name;
        fs::path state;
        std::string line;
        fs::path planted;
    };
    const Case cases[] = {
        {"a link to a root-only file", userState,
         "kiva-update: the state's lock " + userState.string() + ".lock: it is a symbolic link\n", secret()},
        {"a dangling link", sticky() / "dangling.json",
         "kiva-update: the state's lock " + (sticky() / "dangling.json.lock").string() + ": it is a symbolic link\n",
         root() / "lock-target"},
        {"another user's lock in a sticky folder", sticky() / "first.json",
         "kiva-update: the state's lock " + (sticky() / "first.json.lock").string() +
             ": it belongs to another user in a folder that others can write\n",
         sticky() / "first.json.lock"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = mark(c.planted);
        for (int round = 0; round < 2; ++round) {
            const HostRun refused = run(update, stateSetting(c.state));
            EXPECT_EQ(refused.exitCode, 2) << refused.output;
            EXPECT_TRUE(has(refused.output, c.line)) << refused.output;
            EXPECT_FALSE(has(refused.output, "Installed version:")) << refused.output;
        }
        EXPECT_EQ(mark(c.planted), before);
        EXPECT_FALSE(fs::exists(c.state));
    }
    expectSecretUntouched();
}

// What the user named and owns keeps working: root's own link to the state in a shared folder, a
// fleet named through a link and "..", a state whose name is as long as a name may be next to its
// lock, and a file of the user's beside the state that looks like an unfinished save.
TEST_F(HostPaths, WhatTheUserNamedAndOwnsKeepsWorking)
{
    fs::create_directories(root() / "kept");
    plantLink(root() / "kept" / "state.json", sticky() / "mine.json", 0);
    fs::create_directories(root() / "other" / "inner");
    std::ofstream(root() / "other" / "fleet.json")
        << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
              "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
              "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"}]}]})";
    std::ofstream(root() / "fleet.json") << "{\"controllers\": [";
    plantLink(root() / "other" / "inner", root() / "lnk", 0);
    const fs::path longState = root() / "long" / (std::string(250, 'n'));
    fs::create_directories(longState.parent_path());
    plantFile(root() / "s.json.saving-backup", "the user's\n", 0);

    struct Case {
        const char *name;
        std::string environment;
        fs::path saved;
    };
    const Case cases[] = {
        {"root's own link in a sticky folder", stateSetting(sticky() / "mine.json"), root() / "kept" / "state.json"},
        {"a fleet named through a link and \"..\"",
         "KIVA_FLEET_FILE=lnk/../fleet.json " + stateSetting(root() / "s.json"), root() / "s.json"},
        {"a state name of 250 characters", stateSetting(longState), longState},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun first = run(update, c.environment);
        EXPECT_EQ(first.exitCode, 0) << first.output;
        EXPECT_TRUE(has(first.output, "Updated: the enclosure processors now run 2.14.\n")) << first.output;
        EXPECT_TRUE(fs::is_regular_file(c.saved));
        const HostRun second = run(update, c.environment);
        EXPECT_EQ(second.exitCode, 0) << second.output;
        EXPECT_TRUE(has(second.output, "Nothing to update: the installed version is the offered one.\n"))
            << second.output;
    }
    EXPECT_TRUE(fs::is_symlink(sticky() / "mine.json"));
    EXPECT_EQ(readText(root() / "s.json.saving-backup"), "the user's\n");
}

// A first run as root in a user's folder leaves the state and its lock the user's, so that the
// user's next run goes on from them.
TEST_F(HostPaths, ARootRunInAUsersFolderLeavesWhatItMakesTheUsers)
{
    shareWithOtherUser();
    if (std::system((std::string(asOtherUser) + " test -x '" + KIVA_UPDATE_PATH + "'").c_str()) != 0)
        GTEST_SKIP() << "user 65534 cannot run " << KIVA_UPDATE_PATH;
    const HostRun byRoot = run(update);
    EXPECT_EQ(byRoot.exitCode, 0) << byRoot.output;
    for (const fs::path &made : {stateFile(), fs::path(stateFile().string() + ".lock")}) {
        SCOPED_TRACE(made);
        struct stat status {};
        ASSERT_EQ(::stat(made.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, otherUser);
        EXPECT_EQ(status.st_gid, otherUser);
    }
    const HostRun byUser = run(update, "", asOtherUser);
    EXPECT_EQ(byUser.exitCode, 0) << byUser.output;
    EXPECT_TRUE(has(byUser.output, "Nothing to update: the installed version is the offered one.\n")) << byUser.output;
}

// Settings the host cannot place are exit 2 with the setting named: a fleet file that is a FIFO
// (never waited on), a relative setting in a folder that is gone, and no home folder for a default.
TEST_F(HostPaths, SettingsThatCannotBePlacedAreRefused)
{
    ASSERT_EQ(::mkfifo((root() / "fleet.fifo").c_str(), 0666), 0);
    const std::string noUid = "setpriv --reuid=12345 --regid=12345 --clear-groups";
    const bool strangerRuns = std::system((noUid + " test -x '" + KIVA_UPDATE_PATH + "'").c_str()) == 0;
    struct Case {
        const char *name;
        std::string environment;
        std::string launcher;
        std::string line;
    };
    const std::string gone = "mkdir gone; cd gone; rmdir ../gone;";
    const std::vector<Case> cases = {
        {"a fleet file that is a FIFO", "KIVA_FLEET_FILE=fleet.fifo", "",
         "kiva-update: " + (root() / "fleet.fifo").string() + ": it is not a regular file\n"},
        {"a relative drive root, started in a folder that is gone", "KIVA_DRIVE_ROOT=drives", gone,
         "kiva-update: KIVA_DRIVE_ROOT=drives is a relative path, and the folder the host started in cannot be "
         "found\n"},
        {"a relative state, started in a folder that is gone", "KIVA_STATE_FILE=s.json", gone,
         "kiva-update: KIVA_STATE_FILE=s.json is a relative path"},
        {"a relative package folder, started in a folder that is gone", "KIVA_PACKAGE_DIR=package", gone,
         "kiva-update: KIVA_PACKAGE_DIR=package is a relative path"},
        {"no drive root and no home", "HOME= KIVA_DRIVE_ROOT=", strangerRuns ? noUid : "",
         strangerRuns ? "kiva-update: no home folder is known for user 12345: give KIVA_DRIVE_ROOT (or HOME or "
                        "XDG_STATE_HOME)\n"
                      : ""},
        {"no state file and no home", "HOME= KIVA_STATE_FILE=", strangerRuns ? noUid : "",
         strangerRuns ? "kiva-update: no home folder is known for user 12345: give KIVA_STATE_FILE" : ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.line.empty())
            continue;
        const HostRun refused = run(update, c.environment, c.launcher);
        EXPECT_EQ(refused.exitCode, 2) << refused.output;
        EXPECT_TRUE(has(refused.output, c.line)) << refused.output;
        EXPECT_FALSE(has(refused.output, "Installed version:")) << refused.output;
    }
    EXPECT_FALSE(fs::exists(package() / "C"));
    EXPECT_FALSE(fs::exists(drives() / "C" / "zovsystem"));
}

// The host shows the engine's log as it grows; a log that another user made a link to a file only
// root may read is not followed, so none of that file reaches the run's output, however it grows.
TEST_F(HostPaths, NeverShowsAFileThatAnotherUsersLogLinkPointsAt)
{
    const fs::path logFolder = drives() / "C" / "zovsystem" / "log";
    fs::create_directories(logFolder);
    const fs::path growing = root() / "root-only.log";
    plantFile(growing, "root's first line\n", 0, 0600);
    plantLink(growing, logFolder / "Qev-Z7100.log", otherUser);
    // The file grows while the host runs, in a shell of its own whose output goes nowhere.
    const std::string grows = "(for i in $(seq 300); do echo root-only-line >> '" + growing.string() +
                              "'; sleep 0.01; done) >/dev/null 2>&1 &";
    const HostRun result = run(update, "", grows);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(has(result.output, "root-only-line")) << result.output;
    EXPECT_TRUE(fs::is_symlink(logFolder / "Qev-Z7100.log"));
}

} // namespace
