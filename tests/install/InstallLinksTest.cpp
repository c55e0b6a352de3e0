/*
 * Runs INF sections, driver copies, shortcuts and restart operations on real links, owners and
 * modes, and checks that nothing reaches files they should not touch. LinkScene writes the INF,
 * its payload and the root-only files; a test then shares a folder, plants a link in it, and only
 * then installs. The InstallLinks tests run once for each kind of shared folder and are skipped
 * without root. The InstallFiles tests cover cases tied to one kind of folder or to none. Besides
 * the result code, the tests look at the protected files and, where it matters, at the operations
 * left for the restart.
 */
#include "InstallScene.h"
#include "PlantedFile.h"

#include "install/CInf.h"
#include "install/CWin2000PnPDriver.h"
#include "install/SystemFunctions.h"
#include "platform/files/FilesControl.h"
#include "platform/files/pending/PendingFileOperations.h"
#include "platform/files/pending/PendingFilesControl.h"
#include "platform/kernel/SystemControl.h"
#include "tests/support/planted/UserPlants.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

// The install runs as root over folders that another user can shape: a link of that user, as the
// file's name or as a folder on the way, must never carry the install's writes elsewhere.
namespace {

using installtest::contentOf;
using installtest::InstallScene;
using installtest::otherUser;
using installtest::plant;
using installtest::plantLink;
using installtest::untouched;

// LinkScene writes this same file through its host path, pkg/zov.inf on drive C.
const char16_t *const infPath = u"C:\\pkg\\zov.inf";

// How another user can write the folder that holds the planted link.
enum class Shared { Sticky, OthersFolder };

const char *nameOf(Shared shared)
{
    return shared == Shared::Sticky ? "a sticky folder anyone can write" : "a folder the other user owns";
}

// Makes the folder if needed and sets who can write to it. With mode 01777 everyone can add names,
// but the sticky bit lets only a file's owner, the folder's owner or root remove or rename one.
// With 0755 after the change of owner, only the other user and root can write. The function
// returns void because the ASSERT macros require it.
void share(const std::string &folder, Shared shared)
{
    std::filesystem::create_directories(folder);
    if (shared == Shared::Sticky) {
        ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        return;
    }
    ASSERT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

// Uses lstat, which looks at the link itself, so a link whose target does not exist is still seen
// as a link.
bool isLink(const std::string &path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Also true for a dangling link, which a check that follows links would report as missing.
bool existsAt(const std::string &path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// An INF in C:\pkg that installs into C:\Windows\system32, with the files it copies, and a
// root-only file and folder outside the drives for the links to point at.
class LinkScene : public InstallScene {
public:
    // The lists text follows directly after the [Zov.Install] heading, so it starts with that
    // section's own lines and may then open further sections such as [L]. The default destination
    // 11 is the system32 folder; "11, Zov" means the folder Zov below it. The protected files are
    // owned by root, user 0.
    explicit LinkScene(const std::string &lists, const std::string &destination = "11")
        : secretFile(plant(driveRoot() + "/secret/root-only", "secret", 0)),
          secretInFolder(plant(driveRoot() + "/secret/folder/zov.sys", "secret", 0))
    {
        writeOnDriveC("pkg/zov.inf", "[Version]\r\nSignature = \"$Windows NT$\"\r\n[DestinationDirs]\r\n"
                                     "DefaultDestDir = " +
                                         destination + "\r\n[Zov.Install]\r\n" + lists);
        writeOnDriveC("pkg/zov.sys", "new driver");
        ::chmod(secretPath("folder").c_str(), 0700);
    }

    std::string secretPath(const std::string &name) const { return driveRoot() + "/secret/" + name; }
    std::string system32(const std::string &name) const { return onDriveC("Windows/system32/" + name); }

    installtest::PlantedFile secretFile;
    installtest::PlantedFile secretInFolder;
};

// Reads the INF afresh and installs its one section. The result is 1 when the whole section
// succeeded and 0 when something in it failed; the reboot flag is dropped, so tests that need it
// call InstallSection themselves.
int installSection()
{
    CInf inf(infPath);
    int reboot = 0;
    return inf.InstallSection(u"Zov.Install", &reboot, 0);
}

class InstallLinks : public ::testing::TestWithParam<Shared> {
protected:
    void SetUp() override
    {
        // Changing a folder's owner needs root. Skipping here in SetUp keeps the test body from
        // running at all.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: the links belong to another user";
    }
};

TEST_P(InstallLinks, AnotherUsersLinkAsTheFileNameTakesNoWrite)
{
    const std::string copy = "CopyFiles = L\r\n[L]\r\nzov.sys\r\n";
    struct Case {
        const char *name;
        std::string lists;
        std::string linkTarget; // in the secret folder
        std::string untouchedName;
    };
    // Opening a dangling link for creation would make its target with root's rights. To a check
    // that follows links the target name also looks free, so a rule against overwriting does not
    // protect it. In RenFiles the new name comes first: the last case renames old.dll to zov.sys,
    // where the link waits.
    const Case cases[] = {
        {"a copy onto a link to a root-only file", copy, "root-only", "root-only"},
        {"a copy onto a dangling link", copy, "made-through-link", ""},
        {"a copy that must not overwrite, onto a dangling link", "CopyFiles = L\r\n[L]\r\nzov.sys,,,16\r\n",
         "made-through-link", ""},
        {"a rename onto a dangling link", "RenFiles = L\r\n[L]\r\nzov.sys, old.dll\r\n", "made-through-link", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(nameOf(GetParam()));
        LinkScene scene(c.lists);
        // Only the rename case uses this file; without it the rename would fail for want of a
        // source, not because of the link.
        scene.writeOnDriveC("Windows/system32/old.dll", "old");
        share(scene.onDriveC("Windows/system32"), GetParam());
        plantLink(scene.system32("zov.sys"), scene.secretPath(c.linkTarget), otherUser);
        EXPECT_EQ(installSection(), 0);
        EXPECT_TRUE(untouched(scene.secretFile));
        EXPECT_FALSE(existsAt(scene.secretPath("made-through-link")));
        EXPECT_TRUE(isLink(scene.system32("zov.sys"))) << "the user's link stays as it was";
        // A refused write must not be put off either, or the restart would carry it out later.
        EXPECT_TRUE(files::pendingFileOperations().empty());
    }
}

TEST_P(InstallLinks, AnotherUsersLinkAsAFolderOnTheWayTakesNoWrite)
{
    struct Case {
        const char *name;
        std::string lists;
        std::string destination;
    };
    // The link replaces system32 itself, so every path the INF builds leads into the secret
    // folder. That folder already holds a zov.sys, which the first copy, the deletion and the
    // rename would hit; the other two cases would make something new there.
    const Case cases[] = {
        {"a copy", "CopyFiles = L\r\n[L]\r\nzov.sys\r\n", "11"},
        {"a copy of a new name", "CopyFiles = L\r\n[L]\r\nnew.sys, zov.sys\r\n", "11"},
        {"a copy into a folder to be made", "CopyFiles = L\r\n[L]\r\nzov.sys\r\n", "11, Zov"},
        {"a deletion", "DelFiles = L\r\n[L]\r\nzov.sys\r\n", "11"},
        {"a rename", "RenFiles = L\r\n[L]\r\nrenamed.sys, zov.sys\r\n", "11"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(nameOf(GetParam()));
        LinkScene scene(c.lists, c.destination);
        share(scene.onDriveC("Windows"), GetParam());
        plantLink(scene.onDriveC("Windows/system32"), scene.secretPath("folder"), otherUser);
        EXPECT_EQ(installSection(), 0);
        EXPECT_TRUE(untouched(scene.secretInFolder));
        // These are the names a copy, a rename or a new folder would leave behind if the link were
        // followed.
        for (const char *name : {"new.sys", "renamed.sys", "Zov"})
            EXPECT_FALSE(existsAt(scene.secretPath("folder/") + name)) << name;
        EXPECT_TRUE(files::pendingFileOperations().empty());
    }
}

TEST_P(InstallLinks, TheTemporaryCopyBesideABusyFileTakesNoDanglingLink)
{
    SCOPED_TRACE(nameOf(GetParam()));
    LinkScene scene("CopyFiles = L\r\n[L]\r\nzov.sys\r\n");
    scene.writeOnDriveC("Windows/system32/zov.sys", "old driver");
    // A busy target cannot be replaced now, so the new content is set aside in a temporary copy
    // and moved into place at the restart.
    files::control::markInUse("C:\\Windows\\system32\\zov.sys");
    share(scene.onDriveC("pkg"), GetParam());
    // Both names are possible temporary names beside the source. The install still has to succeed,
    // without writing through either link.
    for (const char *name : {"zov~1.sys", "zov~2.sys"})
        plantLink(scene.onDriveC("pkg/") + name, scene.secretPath("made-through-link"), otherUser);
    CInf inf(infPath);
    int reboot = 0;
    EXPECT_EQ(inf.InstallSection(u"Zov.Install", &reboot, 0), 1);
    EXPECT_EQ(reboot, 1);
    EXPECT_FALSE(existsAt(scene.secretPath("made-through-link")));
    EXPECT_EQ(files::control::restart(), 0u);
    EXPECT_EQ(contentOf(scene.system32("zov.sys")), "new driver");
    // Checked again because the restart does file work of its own after the install has finished.
    EXPECT_FALSE(existsAt(scene.secretPath("made-through-link")));
}

TEST_P(InstallLinks, ARestartCarriesNoPendingRenameThroughALinkPlantedSince)
{
    SCOPED_TRACE(nameOf(GetParam()));
    LinkScene scene("CopyFiles = L\r\nDelFiles = D\r\n[L]\r\nzov.sys\r\n[D]\r\nold.dll,,,1\r\n");
    scene.writeOnDriveC("Windows/system32/zov.sys", "old driver");
    scene.writeOnDriveC("Windows/system32/old.dll", "old");
    files::control::markInUse("C:\\Windows\\system32\\zov.sys");
    CInf inf(infPath);
    int reboot = 0;
    ASSERT_EQ(inf.InstallSection(u"Zov.Install", &reboot, 0), 1);
    // The copy over the busy file and the deletion of old.dll are both waiting now. Nothing was
    // wrong with the paths when they were recorded.
    ASSERT_EQ(files::pendingFileOperations().size(), 2u);
    // Gives the waiting deletion something to hit in the secret folder, as zov.sys there already
    // does for the waiting copy.
    const auto planted = plant(scene.secretPath("folder/old.dll"), "secret", 0);
    // The real folder gives way to a link after the operations were recorded, so a check made only
    // at install time would not notice. The restart must check the way again.
    std::filesystem::remove_all(scene.onDriveC("Windows/system32"));
    share(scene.onDriveC("Windows"), GetParam());
    plantLink(scene.onDriveC("Windows/system32"), scene.secretPath("folder"), otherUser);
    // A nonzero result reports that waiting operations were not carried out; the test with the
    // busy file expects 0 when they are.
    EXPECT_NE(files::control::restart(), 0u);
    EXPECT_TRUE(untouched(scene.secretInFolder));
    EXPECT_TRUE(untouched(planted));
}

TEST_P(InstallLinks, ADriverCopyOrAShortcutOntoAnotherUsersLinkWritesNothing)
{
    SCOPED_TRACE(nameOf(GetParam()));
    LinkScene scene("CopyFiles = L\r\nZovStartMenuItems = Link\r\n[L]\r\nzov.dll\r\n"
                    "[Link]\r\nName = Tool\r\nPath = %SystemRoot%\\zov.exe\r\nGroup = Zov\r\n");
    // Goes into the package folder, where CopyDriverFiles finds its sources, and not into C:\pkg,
    // which the INF sections use.
    scene.write("zov.inf", "driver inf");
    share(scene.onDriveC("drivers"), GetParam());
    plantLink(scene.onDriveC("drivers/zov.inf"), scene.secretPath("root-only"), otherUser);
    CWin2000PnPDriver driver(u"zov.inf", true);
    EXPECT_EQ(driver.CopyDriverFiles(u"C:\\drivers"), 0);
    EXPECT_TRUE(untouched(scene.secretFile));

    scene.writeOnDriveC("pkg/zov.dll", "library");
    const std::string group = scene.onDriveC("ProgramData/Start Menu/Programs/Zov");
    share(group, GetParam());
    // The shortcut's path comes from the INF: the group Zov gives the folder and the name Tool
    // gives Tool.lnk. The link planted under that name points to this root-only file.
    const auto secretLink = plant(scene.secretPath("root-only.lnk"), "secret", 0);
    plantLink(group + "/Tool.lnk", secretLink.path, otherUser);
    kernel::SystemProfile profile;
    profile.majorVersion = 4;
    kernel::control::setSystemProfile(profile);
    CInf inf(infPath);
    EXPECT_EQ(inf.CreateStartMenuItems(), 0);
    EXPECT_TRUE(untouched(secretLink));
}

TEST(InstallFiles, AnotherUsersFileInAStickyFolderIsLeftToThatUser)
{
    // This test does not use the InstallLinks fixture, so it has to make the root check itself.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the file belongs to another user";
    struct Case {
        const char *name;
        std::string lists;
    };
    const Case cases[] = {
        {"a copy over it", "CopyFiles = L\r\n[L]\r\nzov.sys\r\n"},
        {"its deletion", "DelFiles = L\r\n[L]\r\nzov.sys\r\n"},
        {"its rename", "RenFiles = L\r\n[L]\r\nrenamed.sys, zov.sys\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkScene scene(c.lists);
        share(scene.onDriveC("Windows/system32"), Shared::Sticky);
        // There is no link here: the file itself belongs to the other user. Root could change it
        // in spite of the sticky bit, so it is the install that must decline the copy, the
        // deletion and the rename.
        const auto users = plant(scene.system32("zov.sys"), "the user's", otherUser);
        EXPECT_EQ(installSection(), 0);
        EXPECT_TRUE(untouched(users));
        EXPECT_FALSE(existsAt(scene.system32("renamed.sys")));
        EXPECT_TRUE(files::pendingFileOperations().empty()) << "nothing is left for the restart to do";
    }
}

TEST(InstallFiles, ACopyOverAFileKeepsItsOwnerAndMode)
{
    LinkScene scene("CopyFiles = L\r\n[L]\r\nzov.sys\r\n");
    const auto old = plant(scene.system32("zov.sys"), "old driver");
    EXPECT_EQ(installSection(), 1);
    EXPECT_FALSE(untouched(old));
    // Builds the expected state from the old path and owner with the new content, so the same
    // helper that has just reported a change now confirms that the content is the only difference.
    EXPECT_TRUE(untouched({old.path, "new driver", old.owner})) << "written in place, as the system's copy does";
}

TEST_P(InstallLinks, LinksOfRootAreFollowed)
{
    SCOPED_TRACE(nameOf(GetParam()));
    LinkScene scene("CopyFiles = L\r\n[L]\r\nzov.sys\r\n");
    std::filesystem::create_directories(scene.onDriveC("real"));
    share(scene.onDriveC("Windows"), GetParam());
    // Owner 0 makes this root's own link. The copy must go through it into C:\real, which shows
    // that the other tests pass because of who owns the link and not because every link is
    // refused.
    plantLink(scene.onDriveC("Windows/system32"), scene.onDriveC("real"), 0);
    EXPECT_EQ(installSection(), 1);
    EXPECT_EQ(contentOf(scene.onDriveC("real/zov.sys")), "new driver");
}

INSTANTIATE_TEST_SUITE_P(Shared, InstallLinks, ::testing::Values(Shared::Sticky, Shared::OthersFolder),
                         [](const ::testing::TestParamInfo<Shared> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // readable texts of nameOf cannot be used here.
                             return info.param == Shared::Sticky ? std::string("Sticky") : std::string("OthersFolder");
                         });

// Where users may hard-link files they cannot write (fs.protected_hardlinks 0), an install as root
// neither writes a payload into a hard link that another user may have made in a folder of theirs
// nor copies one out: the copy fails, nothing waits for the restart, and the root-only file stays
// as it was.
TEST(InstallFiles, AHardLinkInAUsersFolderIsNeitherWrittenNorCopiedFrom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the folder belongs to another user";
    UserPlants::HardLinkProtection setting(false);
    // The kernel setting may be out of reach even for root, for example in a container, and the
    // situation cannot be set up without it.
    if (!setting.changed())
        GTEST_SKIP() << "fs.protected_hardlinks cannot be set here";
    struct Case {
        const char *name;
        std::string link; // on drive C:
        bool copiedFrom;
    };
    const Case cases[] = {
        {"the copy's target", "Windows/system32/zov.sys", false},
        {"the copy's source", "pkg/zov.sys", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkScene scene("CopyFiles = L\r\n[L]\r\nzov.sys\r\n");
        const std::string link = scene.onDriveC(c.link);
        share(std::filesystem::path(link).parent_path(), Shared::OthersFolder);
        // link() fails if the new name already exists, and LinkScene has already written
        // pkg/zov.sys.
        std::filesystem::remove(link);
        // A hard link is the same file under a second name, so it shows root as owner and the
        // root-only mode. A check of the owner or for symbolic links would see nothing unusual;
        // the link count and the folder's owner are what give it away.
        ASSERT_EQ(::link(scene.secretFile.path.c_str(), link.c_str()), 0);
        EXPECT_EQ(installSection(), 0);
        EXPECT_TRUE(untouched(scene.secretFile));
        // Only the source case can ask this: in the target case the hard link itself is
        // system32\zov.sys and has to stay.
        if (c.copiedFrom)
            EXPECT_FALSE(existsAt(scene.system32("zov.sys"))) << "nothing of the root-only file is copied";
        EXPECT_TRUE(files::pendingFileOperations().empty());
    }
}

// A copy over a set-id file writes new content that the bits were not granted for: it clears the
// set-user-id and set-group-id bits and keeps the owner and the rest of the mode.
TEST(InstallFiles, ACopyOverASetIdFileClearsItsSetIdBits)
{
    // Covers set-user-id, set-group-id and both together. All three must end as 0755.
    for (const mode_t mode : {04755, 02755, 06755}) {
        SCOPED_TRACE(mode);
        LinkScene scene("CopyFiles = L\r\n[L]\r\nzov.sys\r\n");
        const std::string target = scene.writeOnDriveC("Windows/system32/zov.sys", "old driver");
        // The mode is set after the content is written, because a write can clear these bits.
        // Linux normally leaves them in place when root writes, so the copy cannot rely on the
        // kernel to drop them.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        struct stat before {};
        ::stat(target.c_str(), &before);
        EXPECT_EQ(installSection(), 1);
        EXPECT_EQ(contentOf(target), "new driver");
        struct stat after {};
        ::stat(target.c_str(), &after);
        EXPECT_EQ(after.st_mode & 07777, 0755u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        // A file that was deleted and made anew, or replaced by a rename, would normally have
        // another inode number.
        EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    }
}

} // namespace
