/*
 * Checks how Windows-style paths turn into native ones and how folders are made through them,
 * against a drive root on disk that the environment variable KIVA_DRIVE_ROOT selects. Several
 * tests hold a TemporaryDriveRoot, which points that variable at a folder of its own and, when
 * destroyed, puts the old value back and removes the folder. The tests of the defaults and of the
 * foreign link also set environment variables directly. The environment belongs to the whole
 * process, so the order of setting a variable and calling the path functions matters.
 */
#include "platform/files/FilesControl.h"
#include "platform/files/WindowsPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(WindowsPath, MapsDrivePathsUnderTheRootAndOnlyTurnsTheSlashesOfOthers)
{
    files::control::TemporaryDriveRoot root;
    struct Case {
        const char *name;
        const char *windows;
        std::string native;
    };
    // An empty native path is the refusal of a drive path that climbs out of its drive. In
    // "C:\a\..\..\D\x" the first dot-dot cancels "a" and the second would leave C, so the answer
    // is empty and not the D folder beside it.
    const Case cases[] = {
        {"system log folder", "C:\\zovsystem\\log\\zovsetup.log", root.path() + "/C/zovsystem/log/zovsetup.log"},
        {"lower-case drive", "d:\\images\\rom.bin", root.path() + "/D/images/rom.bin"},
        {"bare drive", "C:", root.path() + "/C"},
        {"drive with slashes", "C:/a/b", root.path() + "/C/a/b"},
        {"dot-dot taken within the drive", "C:\\a\\..\\b", root.path() + "/C/b"},
        {"dots and doubled separators", "C:\\.\\a\\\\b\\", root.path() + "/C/a/b"},
        {"dot-dot back to the drive's root", "C:\\a\\..", root.path() + "/C"},
        {"dot-dot above the drive's root", "C:\\..\\..\\x", ""},
        {"dot-dot above the root after a folder", "C:\\a\\..\\..\\D\\x", ""},
        {"a drive letter without a separator is no drive path", "C:..", "C:.."},
        {"relative", "log\\kivalog.txt", "log/kivalog.txt"},
        {"bare name", "zovsetup.log", "zovsetup.log"},
        {"native absolute", "/tmp/rom.bin", "/tmp/rom.bin"},
        {"colon later in the name", "ab:\\x", "ab:/x"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files::nativePath(c.windows), c.native);
    }
}

TEST(WindowsPath, CreatesTheDriveButNotTheFoldersOnIt)
{
    files::control::TemporaryDriveRoot root;
    // Mapping a path has a side effect on disk, the drive's own folder, so it has to run before
    // the two checks.
    const std::string path = files::nativePath("C:\\zovsystem\\log");
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "/C"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WindowsPath, MakesNoDriveOrFolderThroughAnotherUsersLink)
{
    // Giving the link to another user with lchown takes root's rights.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the link belongs to another user";
    files::control::TemporaryDriveRoot scratch;
    const std::string shared = scratch.path() + "/shared";
    const std::string secret = scratch.path() + "/secret";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(secret);
    ::chmod(shared.c_str(), 01777);
    ::chmod(secret.c_str(), 0700);
    ASSERT_EQ(::symlink(secret.c_str(), (shared + "/link").c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and give away the target
    // folder instead.
    ASSERT_EQ(::lchown((shared + "/link").c_str(), 65534, 65534), 0);

    // Here the link lies within the root itself, so even making the drive's folder would pass
    // through it.
    setenv("KIVA_DRIVE_ROOT", (shared + "/link/drives").c_str(), 1);
    files::nativePath("C:\\zovsystem");
    EXPECT_FALSE(files::createFolder("C:\\zovsystem"));
    EXPECT_FALSE(files::createFolders("C:\\zovsystem\\log"));
    setenv("KIVA_DRIVE_ROOT", shared.c_str(), 1);
    // With the root now at the shared folder, taking the dot-dot literally would give
    // shared/link/made, which lands in the secret folder.
    EXPECT_FALSE(files::createFolders("C:\\..\\link\\made"));
    EXPECT_FALSE(files::createFolder("C:\\..\\link\\made")) << "the drive path climbs out of its drive";
    EXPECT_FALSE(files::createFolders(shared + "/link/made"));
    // This one check covers the calls above together, including nativePath, whose result is not
    // looked at.
    EXPECT_TRUE(std::filesystem::is_empty(secret));
}

TEST(WindowsPath, CreatesOneFolderAtATimeAndRefusesAnExistingOne)
{
    files::control::TemporaryDriveRoot root;
    // The order of these calls is the test: the same path fails without its parent, succeeds once
    // the parent exists, and fails again when it is already there.
    EXPECT_FALSE(files::createFolder("C:\\zovsystem\\log")) << "the parent is missing";
    EXPECT_TRUE(files::createFolder("C:\\zovsystem"));
    EXPECT_TRUE(files::createFolder("C:\\zovsystem\\log"));
    EXPECT_FALSE(files::createFolder("C:\\zovsystem\\log")) << "already there";
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "/C/zovsystem/log"));

    // The file is written by its native path and found by its Windows path, so both must name the
    // same place.
    std::ofstream(root.path() + "/C/zovsystem/log/zovsetup.log") << "x";
    EXPECT_TRUE(std::filesystem::exists(files::nativePath("C:\\zovsystem\\log\\zovsetup.log")));
}

TEST(WindowsPath, DefaultsTheRootUnderTheStateFolder)
{
    unsetenv("KIVA_DRIVE_ROOT");
    setenv("XDG_STATE_HOME", "/var/tmp/state", 1);
    EXPECT_EQ(files::driveRoot(), "/var/tmp/state/kiva/drives");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(files::driveRoot(), "/home/someone/.local/state/kiva/drives");
}

// Without HOME or XDG_STATE_HOME the root is under the user's own home folder as the user database
// gives it, never in a shared folder that another user could make first.
TEST(WindowsPath, WithoutAHomeSettingDefaultsUnderTheUsersHomeFolder)
{
    const char *home = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer be valid once the variable
    // is unset.
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("KIVA_DRIVE_ROOT");
    unsetenv("XDG_STATE_HOME");
    unsetenv("HOME");
    const passwd *user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(files::driveRoot(), std::string(user->pw_dir) + "/.local/state/kiva/drives");
    EXPECT_EQ(files::userStateFolder(), std::string(user->pw_dir) + "/.local/state");
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST(TemporaryDriveRoot, RestoresTheVariableAndRemovesItsFolder)
{
    setenv("KIVA_DRIVE_ROOT", "/somewhere", 1);
    std::string path;
    {
        // The inner scope ends the object's life before the checks below, which look at what its
        // destructor did.
        files::control::TemporaryDriveRoot root;
        path = root.path();
        EXPECT_EQ(files::driveRoot(), path);
        // Leaves a folder behind, so the destructor has a filled tree to remove and not just an
        // empty folder.
        files::createFolder("C:\\zovsystem");
    }
    EXPECT_EQ(files::driveRoot(), "/somewhere");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
