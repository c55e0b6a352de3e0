/*
 * Runs the INF installer on texts written to a scratch drive C: and checks what it did to files,
 * the registry, services, devices and shortcuts. A test sets up the scene and the system first,
 * then constructs the installer on the package's INF, runs a whole install or one section, and
 * inspects the outcome. Work on files in use is put on a pending list, which a simulated restart
 * carries out. Failures are injected by the name of a call and its turn, to show that a broken
 * install leaves nothing half done and that a repeat succeeds.
 */
#include "FailingCalls.h"
#include "InstallScene.h"
#include "PlantedFile.h"

#include "install/CInf.h"
#include "platform/devices/DeviceSetupControl.h"
#include "platform/files/FilesControl.h"
#include "platform/files/pending/PendingFileOperations.h"
#include "platform/files/pending/PendingFilesControl.h"
#include "platform/inf/InfControl.h"
#include "platform/kernel/SystemControl.h"
#include "platform/registry/RegistryStore.h"
#include "platform/services/ServiceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using installtest::contentOf;
using installtest::InstallScene;
using installtest::plant;
using installtest::untouched;

constexpr registry::Root machine = registry::Root::LocalMachine;
// This must stay the path at which the scene below writes its INF.
const char16_t *const infPath = u"C:\\pkg\\zov.inf";

// The result ends in a line break, so callers append further sections directly. Without another
// argument, every file list goes to folder id 11, C:\Windows\system32.
std::string header(const std::string &destinationDirs = "DefaultDestDir = 11")
{
    return "[Version]\r\nSignature = \"$Windows NT$\"\r\n\r\n[DestinationDirs]\r\n" + destinationDirs + "\r\n";
}

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// The names in a folder, sorted; empty when the folder is missing.
std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    // With an error code passed in, a missing folder gives an empty range and no exception.
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before tests compare them with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

// A missing key or value gives no string, so a comparison with the expected text fails without a
// separate check.
std::optional<std::u16string> stringValue(const std::u16string &key, const std::u16string &name)
{
    registry::Value value;
    if (registry::queryValue(machine, key, name, value) != registry::Success)
        return std::nullopt;
    return registry::stringOf(value);
}

// A package folder C:\pkg with the INF and the files it copies.
class InfScene : public InstallScene {
public:
    // The new contents differ from the "old driver" text that tests put at the destination, so the
    // bytes tell which file is there. Tests whose INF needs the drive's native path pass an empty
    // text and write the INF again afterwards.
    explicit InfScene(const std::string &inf)
    {
        writeOnDriveC("pkg/zov.inf", inf);
        writeOnDriveC("pkg/zov.sys", "new driver");
        writeOnDriveC("pkg/zov.dll", "new library");
    }
};

TEST(CInf, CopiesEveryFileListToItsDestination)
{
    // A copy line names the destination first and the source second: "renamed.dll, zov.dll" copies
    // zov.dll to renamed.dll. Fields after a folder id are folders below it, so "16422, Zov, bin"
    // becomes C:\Program Files\Zov\bin. That pair's key, Other, names no file list, yet Zov.Copy
    // uses it because it is the only pair.
    struct Case {
        const char *name;
        std::string destinationDirs;
        std::string copyLines;
        std::vector<std::string> copied;
    };
    const Case cases[] = {
        {"DefaultDestDir 11 sends every list to system32",
         "DefaultDestDir = 11",
         "zov.sys\r\n",
         {"Windows/system32/zov.sys"}},
        {"a list's own pair wins over the default",
         "DefaultDestDir = 11\r\nZov.Copy = 12",
         "zov.sys\r\nrenamed.dll, zov.dll\r\n",
         {"Windows/system32/drivers/zov.sys", "Windows/system32/drivers/renamed.dll"}},
        {"a lone pair serves every list whatever its key",
         "Other = 16422, Zov, bin",
         "zov.dll\r\n",
         {"Program Files/Zov/bin/zov.dll"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfScene scene(header(c.destinationDirs) + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\n[Zov.Copy]\r\n" +
                       c.copyLines);
        CInf inf(infPath);
        ASSERT_EQ(inf.IsOpen(), 1);
        // Starting at -1 proves that Install itself writes 0 when no restart is needed.
        int reboot = -1;
        EXPECT_EQ(inf.Install(&reboot), 1);
        EXPECT_EQ(reboot, 0);
        for (const std::string &file : c.copied)
            EXPECT_TRUE(exists(scene.onDriveC(file))) << file;
    }
}

TEST(CInf, ABusyDestinationIsReplacedAtTheNextRestart)
{
    InfScene scene(header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\n[Zov.Copy]\r\nzov.sys\r\n");
    const std::string target = scene.writeOnDriveC("Windows/system32/zov.sys", "old driver");
    // The mark makes the direct copy fail, so the installer has to fall back to a replacement at
    // the restart.
    files::control::markInUse("C:\\Windows\\system32\\zov.sys");
    CInf inf(infPath);
    int reboot = 0;
    EXPECT_EQ(inf.Install(&reboot), 1);
    EXPECT_EQ(reboot, 1);
    // Until the restart the old file stays whole, although the install already reports success.
    EXPECT_EQ(contentOf(target), "old driver");
    ASSERT_EQ(files::pendingFileOperations().size(), 1u);
    // The leading "!" in the target of a pending rename means that an existing file may be
    // replaced.
    EXPECT_EQ(files::pendingFileOperations()[0].second, u"!\\??\\C:\\Windows\\system32\\zov.sys");
    // The answer is the number of pending operations that failed.
    EXPECT_EQ(files::control::restart(), 0u);
    EXPECT_EQ(contentOf(target), "new driver");
}

// The registry stand-in's answer for a write that does not reach its file.
constexpr std::uint32_t registryIoFailed = 1016;
constexpr std::uint32_t diskFull = 112;

// Each row needs a deferral and none can be recorded. The install must then answer 0, ask for no
// restart and undo what it prepared, or a temporary file would remain that no restart ever moves
// or deletes.
TEST(CInf, ADeferralThatCannotBeScheduledFailsTheInstallAndLeavesNothingBehind)
{
    struct Case {
        const char *name;
        std::string lists;
        const char *inUse;
    };
    const Case cases[] = {
        {"a copy over a file in use", "CopyFiles = Zov.Copy\r\n[Zov.Copy]\r\nzov.sys\r\n", "zov.sys"},
        {"a deletion of a file in use", "DelFiles = Zov.Del\r\n[Zov.Del]\r\nold.dll\r\n", "old.dll"},
        {"a deletion flagged for the restart", "DelFiles = Zov.Del\r\n[Zov.Del]\r\nold.dll,,,1\r\n", nullptr},
        {"a rename of a file in use", "RenFiles = Zov.Ren\r\n[Zov.Ren]\r\nnew.dll, old.dll\r\n", "old.dll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfScene scene(header() + "[Zov.Install]\r\n" + c.lists);
        scene.writeOnDriveC("Windows/system32/zov.sys", "old driver");
        scene.writeOnDriveC("Windows/system32/old.dll", "old");
        // The row without a file in use asks for the deferral itself, through the 1 in the fourth
        // field of its deletion line.
        if (c.inUse != nullptr)
            files::control::markInUse(std::string("C:\\Windows\\system32\\") + c.inUse);
        // The failure is set after the scene is ready, so the first scheduling call it meets is
        // the installer's own.
        installtest::FailingCalls failing(installtest::failNth("pending.schedule", 1, registryIoFailed));
        CInf inf(infPath);
        int reboot = -1;
        EXPECT_EQ(inf.InstallSection(u"Zov.Install", &reboot, 0), 0);
        EXPECT_EQ(reboot, 0);
        EXPECT_TRUE(files::pendingFileOperations().empty());
        // The copy over a busy file first puts the new driver under a temporary name in the
        // package folder, which has to go when scheduling fails.
        EXPECT_EQ(namesIn(scene.onDriveC("pkg")), (std::vector<std::string>{"zov.dll", "zov.inf", "zov.sys"}))
            << "no temporary copy stays beside the package";
        // The restart must find nothing to do: a recorded deletion or rename would take old.dll
        // away here.
        files::control::restart();
        EXPECT_EQ(namesIn(scene.onDriveC("Windows/system32")), (std::vector<std::string>{"old.dll", "zov.sys"}));
        EXPECT_EQ(contentOf(scene.onDriveC("Windows/system32/zov.sys")), "old driver");
    }
}

TEST(CInf, ACopyToATemporaryNameThatFailsLeavesNoFile)
{
    InfScene scene(header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\n[Zov.Copy]\r\nzov.sys\r\n");
    scene.writeOnDriveC("Windows/system32/zov.sys", "old driver");
    files::control::markInUse("C:\\Windows\\system32\\zov.sys");
    // The second attempt shows that the first left nothing behind that changes the outcome.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The first copy meets the file in use, the second is the one to the temporary name.
        installtest::FailingCalls failing(installtest::failNth("files.copy", 2, diskFull));
        CInf inf(infPath);
        EXPECT_EQ(inf.Install(nullptr), 0);
        // The temporary copy may have been started before it failed, so its name must be gone as
        // well.
        EXPECT_EQ(namesIn(scene.onDriveC("pkg")), (std::vector<std::string>{"zov.dll", "zov.inf", "zov.sys"}));
        EXPECT_TRUE(files::pendingFileOperations().empty());
    }
}

// Every file below the folder by its path from there, with its bytes.
std::map<std::string, std::string> filesBelow(const std::string &folder)
{
    std::map<std::string, std::string> found;
    std::error_code ignored;
    // Only regular files enter the map, so a comparison of two maps does not see empty folders.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file())
            found[std::filesystem::relative(entry.path(), folder).string()] = contentOf(entry.path().string());
    return found;
}

// A second run meets files that are still busy and operations that are already pending. If it
// simply queued the rename again, the restart would move old.dll once and then fail to find it,
// which the count of failed operations would show.
TEST(CInf, AnInstallRunTwiceBeforeTheRestartLeavesWhatOneRunLeaves)
{
    const std::string inf = header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\nDelFiles = Zov.Del\r\n"
                                       "RenFiles = Zov.Ren\r\n[Zov.Copy]\r\nzov.sys\r\n[Zov.Del]\r\ngone.dll\r\n"
                                       "[Zov.Ren]\r\nnew.dll, old.dll\r\n";
    // Builds a fresh scene, installs the given number of times, restarts once and returns the
    // files on the drive. The map is taken while the scene still exists.
    auto afterRestart = [&](int runs) {
        InfScene scene(inf);
        const std::pair<const char *, const char *> inUse[] = {
            {"zov.sys", "old driver"}, {"gone.dll", "gone"}, {"old.dll", "old"}};
        // All three targets are busy, so the copy, the deletion and the rename are all deferred.
        for (const auto &[name, content] : inUse) {
            scene.writeOnDriveC(std::string("Windows/system32/") + name, content);
            files::control::markInUse(std::string("C:\\Windows\\system32\\") + name);
        }
        for (int run = 1; run <= runs; ++run) {
            SCOPED_TRACE(run);
            CInf file(infPath);
            int reboot = 0;
            EXPECT_EQ(file.Install(&reboot), 1);
            // The repeated run must still ask for a restart, since its work is waiting too.
            EXPECT_EQ(reboot, 1);
        }
        EXPECT_EQ(files::control::restart(), 0u) << "no operation was left to fail";
        return filesBelow(scene.onDriveC(""));
    };
    const std::map<std::string, std::string> once = afterRestart(1);
    // gone.dll and old.dll are missing here because the restart deleted one and renamed the other.
    // The package folder holds only its three files, so no temporary copy is left.
    EXPECT_EQ(once, (std::map<std::string, std::string>{{"Windows/system32/new.dll", "old"},
                                                        {"Windows/system32/zov.sys", "new driver"},
                                                        {"pkg/zov.dll", "new library"},
                                                        {"pkg/zov.inf", inf},
                                                        {"pkg/zov.sys", "new driver"}}));
    EXPECT_EQ(afterRestart(2), once);
}

TEST(CInf, DeletesAndRenamesListedFiles)
{
    // The fields oldLeft and newThere describe the folder before the restart, oldAfterRestart
    // afterwards. A busy old.dll, for example, is still there after the install and gone after the
    // restart. In rows that defer nothing, both values for the old file agree.
    struct Case {
        const char *name;
        std::string lists;
        bool inUse;
        int answer;
        int reboot;
        bool oldLeft;
        bool newThere;
        bool oldAfterRestart;
    };
    // A rename line gives the new name first, then the old one; a third field makes the section
    // fail with old.dll left in place. Deleting a file that does not exist counts as success.
    const Case cases[] = {
        {"a deletion", "DelFiles = Zov.Del\r\n[Zov.Del]\r\nold.dll\r\n", false, 1, 0, false, false, false},
        {"a deletion of a file that is not there", "DelFiles = Zov.Del\r\n[Zov.Del]\r\ngone.dll\r\n", false, 1, 0, true,
         false, true},
        {"a deletion of a file in use waits for the restart", "DelFiles = Zov.Del\r\n[Zov.Del]\r\nold.dll\r\n", true, 1,
         1, true, false, false},
        {"a deletion flagged for the restart", "DelFiles = Zov.Del\r\n[Zov.Del]\r\nold.dll,,,1\r\n", false, 1, 1, true,
         false, false},
        {"a rename", "RenFiles = Zov.Ren\r\n[Zov.Ren]\r\nnew.dll, old.dll\r\n", false, 1, 0, false, true, false},
        {"a rename of a file in use waits for the restart", "RenFiles = Zov.Ren\r\n[Zov.Ren]\r\nnew.dll, old.dll\r\n",
         true, 1, 1, true, false, false},
        {"a rename line of three fields", "RenFiles = Zov.Ren\r\n[Zov.Ren]\r\nnew.dll, old.dll, x\r\n", false, 0, 0,
         true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfScene scene(header() + "[Zov.Install]\r\n" + c.lists);
        const std::string old = scene.writeOnDriveC("Windows/system32/old.dll", "old");
        if (c.inUse)
            files::control::markInUse("C:\\Windows\\system32\\old.dll");
        CInf inf(infPath);
        int reboot = 0;
        EXPECT_EQ(inf.InstallSection(u"Zov.Install", &reboot, 0), c.answer);
        EXPECT_EQ(reboot, c.reboot);
        EXPECT_EQ(exists(old), c.oldLeft);
        EXPECT_EQ(exists(scene.onDriveC("Windows/system32/new.dll")), c.newThere);
        // The restart runs in every row, so a row that should defer nothing also proves that
        // nothing was queued.
        files::control::restart();
        EXPECT_EQ(exists(old), c.oldAfterRestart) << "the restart carries out what was deferred";
    }
}

TEST(CInf, AFailedStepFailsTheInstallWhileTheLaterStepsRun)
{
    // missing.sys is not in the package, so the copy step fails while the sections after it are
    // sound.
    InfScene scene(header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\nAddReg = Zov.Reg\r\n"
                              "[Zov.Copy]\r\nmissing.sys\r\n"
                              "[Zov.Reg]\r\nHKLM, Software\\Zov, Version, 0x10001, 7\r\n"
                              "[Zov.Install.Services]\r\nAddService = zovsvc, 2, Zov.Service\r\n"
                              "[Zov.Service]\r\nServiceType = 1\r\nStartType = 3\r\nServiceBinary = %12%\\zov.sys\r\n");
    CInf inf(infPath);
    // The answer is still 0: success in the later steps does not hide the failed copy.
    EXPECT_EQ(inf.Install(nullptr), 0);
    registry::Value version;
    EXPECT_EQ(registry::queryValue(machine, u"Software\\Zov", u"Version", version), registry::Success)
        << "the registry part still runs";
    EXPECT_EQ(services::openService(u"zovsvc"), services::Success) << "the services still install";
}

TEST(CInf, NamesThatLeaveTheirFolderFailTheSectionAndChangeNoFile)
{
    // Every case aims at R/outside/victim, beside the drive C: in the drive root R, from
    // C:\Windows\system32 (three levels below R) or from the drive's root.
    struct Case {
        const char *name;
        std::string destinationDirs;
        std::string lists;
    };
    // From C:\Windows\system32 the three steps up lead past Windows and C: to the drive root R,
    // where the folder outside lies. A source name starts in C:\pkg and needs only two, and folder
    // id 24, the drive itself, needs one.
    const std::string outside = "..\\..\\..\\outside";
    const Case cases[] = {
        {"a copy's destination name", "DefaultDestDir = 11",
         "CopyFiles = L\r\n[L]\r\n" + outside + "\\victim, zov.sys\r\n"},
        {"a copy's destination name above the drive", "DefaultDestDir = 11",
         "CopyFiles = L\r\n[L]\r\n..\\..\\..\\..\\x\\copied-over, zov.sys\r\n"},
        {"a copy's source name", "DefaultDestDir = 11",
         "CopyFiles = L\r\n[L]\r\ncopied.dll, ..\\..\\outside\\victim\r\n"},
        {"a copy's absolute name", "DefaultDestDir = 11", "CopyFiles = L\r\n[L]\r\n%Victim%, zov.sys\r\n"},
        {"a copy's name with a drive", "DefaultDestDir = 11", "CopyFiles = L\r\n[L]\r\nD:victim, zov.sys\r\n"},
        {"a copy's destination name that is \"..\" alone", "DefaultDestDir = 11", "CopyFiles = L\r\n[L]\r\n.., zov.sys\r\n"},
        {"a copy's source name that is \"..\" alone", "DefaultDestDir = 11", "CopyFiles = L\r\n[L]\r\ncopied.dll, ..\r\n"},
        {"a rename's new name that is \"..\" alone", "DefaultDestDir = 11", "RenFiles = L\r\n[L]\r\n.., old.dll\r\n"},
        {"a folder below a folder id that is \"..\" alone", "DefaultDestDir = 11, ..",
         "CopyFiles = L\r\n[L]\r\nvictim, zov.sys\r\n"},
        {"a deletion", "DefaultDestDir = 11", "DelFiles = L\r\n[L]\r\n" + outside + "\\victim\r\n"},
        {"a deletion at the restart", "DefaultDestDir = 11", "DelFiles = L\r\n[L]\r\n" + outside + "\\victim,,,1\r\n"},
        {"a rename's old name", "DefaultDestDir = 11", "RenFiles = L\r\n[L]\r\nnew.dll, " + outside + "\\victim\r\n"},
        {"a rename's new name", "DefaultDestDir = 11", "RenFiles = L\r\n[L]\r\n" + outside + "\\victim, old.dll\r\n"},
        {"a destination folder of text that climbs", "DefaultDestDir = C:\\..\\outside",
         "CopyFiles = L\r\n[L]\r\nvictim, zov.sys\r\n"},
        {"a destination folder above the drive", "DefaultDestDir = C:\\..\\..\\x",
         "CopyFiles = L\r\n[L]\r\ncopied-over, zov.sys\r\n"},
        {"an absolute destination folder", "DefaultDestDir = %Outside%", "CopyFiles = L\r\n[L]\r\nvictim, zov.sys\r\n"},
        {"a folder below a folder id that climbs", "DefaultDestDir = 11, " + outside,
         "CopyFiles = L\r\n[L]\r\nvictim, zov.sys\r\n"},
        {"a list's own folder that climbs, beside a sound default", "DefaultDestDir = 11\r\nL = 24, ..\\outside",
         "CopyFiles = L\r\n[L]\r\nvictim, zov.sys\r\n"},
        {"a sound copy in the same section as a rename that climbs", "DefaultDestDir = 11",
         "CopyFiles = Good\r\nDelFiles = Gone\r\nRenFiles = L\r\n[Good]\r\nzov.sys\r\n[Gone]\r\nold.dll\r\n"
         "[L]\r\n" +
             outside + "\\victim, old.dll\r\n"},
        {"a sound copy list beside one that climbs", "DefaultDestDir = 11",
         "CopyFiles = Good, L\r\n[Good]\r\nzov.sys\r\n[L]\r\n" + outside + "\\victim, zov.dll\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The INF needs the native path of the drive root, which is known only once the scene
        // exists, so it starts empty and is written below.
        InfScene scene("");
        const std::string root = scene.driveRoot();
        // The strings let a row use an absolute native path, because %Victim% and %Outside% are
        // replaced by these texts when the INF is read.
        const std::string strings =
            "[Strings]\r\nVictim = \"" + root + "/outside/victim\"\r\nOutside = \"" + root + "/outside\"\r\n";
        scene.writeOnDriveC("pkg/zov.inf", header(c.destinationDirs) + "[Zov.Install]\r\n" + c.lists + strings);
        // Both targets exist beforehand, so an overwrite, a deletion or a rename that gets through
        // changes something the test can see.
        const auto victim = plant(root + "/outside/victim", "planted");
        const auto overAbove = plant(root + "/x/copied-over", "planted");
        scene.writeOnDriveC("Windows/system32/old.dll", "old");
        CInf inf(infPath);
        ASSERT_EQ(inf.IsOpen(), 1);
        int reboot = -1;
        EXPECT_EQ(inf.InstallSection(u"Zov.Install", &reboot, 0), 0);
        EXPECT_EQ(reboot, 0);
        EXPECT_TRUE(untouched(victim));
        EXPECT_TRUE(untouched(overAbove));
        // Even the sound lists beside a bad one must not run: neither zov.sys may appear nor
        // old.dll vanish. All names of the section therefore have to be checked before the first
        // file operation.
        EXPECT_EQ(namesIn(scene.onDriveC("Windows/system32")), std::vector<std::string>{"old.dll"});
        EXPECT_EQ(namesIn(scene.onDriveC("Windows")), std::vector<std::string>{"system32"});
        EXPECT_EQ(contentOf(scene.onDriveC("Windows/system32/old.dll")), "old");
        // A stray file or folder at the drive root would show that a name resolved to some other
        // place outside C:.
        EXPECT_EQ(namesIn(root), (std::vector<std::string>{"C", "outside", "x"}));
        EXPECT_TRUE(files::pendingFileOperations().empty());
        files::control::restart();
        EXPECT_TRUE(untouched(victim)) << "nothing waits for the restart either";
    }
}

TEST(CInf, ShortcutsWhoseGroupOrNameLeavesTheProgramsFolderAreNotMade)
{
    // The programs folder C:\ProgramData\Start Menu\Programs is four levels below the drive root.
    struct Case {
        const char *name;
        std::string group;
        std::string linkName;
    };
    // A shortcut's name must be one plain file name, so even "sub\victim", which stays below the
    // programs folder, is refused.
    const Case cases[] = {
        {"a group that climbs", "..\\..\\..\\..\\..\\outside", "victim"},
        {"a name that climbs", "Zov", "..\\..\\..\\..\\..\\..\\outside\\victim"},
        {"an absolute group", "%Outside%", "victim"},
        {"a name with a separator", "Zov", "sub\\victim"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfScene scene("");
        const std::string root = scene.driveRoot();
        scene.writeOnDriveC("pkg/zov.inf",
                            header() +
                                "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\nZovStartMenuItems = Sound, Zov.Link\r\n"
                                "[Zov.Copy]\r\nzov.dll\r\n[Sound]\r\nName = Tool\r\nGroup = Zov\r\n"
                                "[Zov.Link]\r\nName = \"" +
                                c.linkName + "\"\r\nPath = %SystemRoot%\\zov.exe\r\nGroup = \"" + c.group +
                                "\"\r\n[Strings]\r\nOutside = \"" + root + "/outside\"\r\n");
        const auto victim = plant(root + "/outside/victim.lnk", "planted");
        kernel::SystemProfile profile;
        // Shortcuts are made only when the major version is 4; with another one the test would
        // pass without reaching the name checks.
        profile.majorVersion = 4;
        kernel::control::setSystemProfile(profile);
        CInf inf(infPath);
        // The sound item is listed first, yet nothing may be made, so both items have to be
        // checked before either is written.
        EXPECT_EQ(inf.CreateStartMenuItems(), 0);
        EXPECT_TRUE(untouched(victim));
        EXPECT_FALSE(exists(scene.onDriveC("ProgramData"))) << "not even the sound shortcut is made";
    }
}

// The flags field decides the type of a value: empty writes a string, 0x10000 a list of strings, 1
// raw bytes given in hex, and 2 keeps a value that already exists.
TEST(CInf, WritesTheRegistryPartsAndNotesTheOthers)
{
    InfScene scene(header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\nDelReg = Zov.DelReg\r\nAddReg = Zov.Reg\r\n"
                              "ProfileItems = Zov.Item\r\n[Zov.Copy]\r\nzov.sys\r\n"
                              "[Zov.DelReg]\r\nHKLM, Software\\Old\r\n"
                              "[Zov.Reg]\r\nHKLM, Software\\Zov, Name,, \"%Product%\"\r\n"
                              "HKLM, Software\\Zov, Paths, 0x10000, a, b\r\n"
                              "HKLM, Software\\Zov, Bytes, 1, 0a, ff\r\n"
                              "HKLM, Software\\Zov, Kept, 2, new\r\n"
                              "[Strings]\r\nProduct = \"Zov Storage\"\r\n");
    // The key to be deleted has a key below it, so DelReg must remove the whole tree and not just
    // an empty key.
    registry::createKey(machine, u"Software\\Old\\Deep", false);
    registry::createKey(machine, u"Software\\Zov", false);
    registry::setValue(machine, u"Software\\Zov", u"Kept", registry::stringValue(u"old"));
    // The list of accepted parts is shared state, so it is emptied to hold only what this install
    // adds.
    inf::control::clearAcceptedParts();
    CInf inf(infPath);
    EXPECT_EQ(inf.Install(nullptr), 1);
    // The text comes from %Product%, replaced by its entry in the Strings section.
    EXPECT_EQ(stringValue(u"Software\\Zov", u"Name"), u"Zov Storage");
    EXPECT_EQ(stringValue(u"Software\\Zov", u"Kept"), u"old") << "no clobber keeps the value";
    registry::Value value;
    ASSERT_EQ(registry::queryValue(machine, u"Software\\Zov", u"Paths", value), registry::Success);
    EXPECT_EQ(registry::multiStrings(value.data.data(), value.data.size()), (std::vector<std::u16string>{u"a", u"b"}));
    ASSERT_EQ(registry::queryValue(machine, u"Software\\Zov", u"Bytes", value), registry::Success);
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{0x0A, 0xFF}));
    EXPECT_NE(registry::openKey(machine, u"Software\\Old"), registry::Success);
    // ProfileItems is handed on and recorded as the section's name, a colon and the part's name.
    EXPECT_EQ(inf::control::acceptedParts(), std::vector<std::u16string>{u"Zov.Install:ProfileItems"});
}

TEST(CInf, InstallsTheServicesOfASectionEvenWhenItOnlyDeletes)
{
    // The services section is written in lower case, so it is found only if section names are
    // compared without regard to case.
    InfScene scene(header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\n[Zov.Copy]\r\nzov.sys\r\n"
                              "[zov.install.services]\r\nDelService = oldsvc\r\n");
    // The service must exist first, or its absence at the end would prove nothing about
    // DelService.
    ASSERT_EQ(services::createService({u"oldsvc", u"Old", u"old.sys"}), services::Success);
    CInf inf(infPath);
    EXPECT_EQ(inf.InstallSection(u"Zov.Install", nullptr, 0), 1);
    EXPECT_EQ(services::openService(u"oldsvc"), services::DoesNotExist);
}

TEST(CInf, AnExistingServiceCountsAsInstalled)
{
    InfScene scene(header() + "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n"
                              "[Zov.Service]\r\nDisplayName = \"Zov\"\r\nServiceType = 1\r\nStartType = 0x2\r\n");
    ASSERT_EQ(services::createService({u"zovsvc", u"Zov", u"zov.sys"}), services::Success);
    CInf inf(infPath);
    // Creating zovsvc fails because it is already there, and that must not count as a failed
    // install.
    EXPECT_EQ(inf.InstallServices(u"Zov.Install.Services"), 1);
    // A section that does not exist is a failure, unlike a service that already exists.
    EXPECT_EQ(inf.InstallServices(u"Missing"), 0);
    // Eight units hold the six letters of zovsvc and the terminator.
    char16_t name[8] = {};
    // With no section given, the installer finds the services section and its first service
    // itself.
    EXPECT_EQ(inf.GetServiceName(nullptr, name, 8), 1);
    EXPECT_EQ(std::u16string(name), u"zovsvc");
    std::uint32_t start = 0;
    EXPECT_EQ(inf.GetServiceStartType(nullptr, &start), 1);
    // StartType is written as 0x2, so numbers in hex notation must be understood.
    EXPECT_EQ(start, 2u);
}

// HKR is a relative root, here the Device0 key below the service's own key. The line's key
// Parameters is added to that, which gives the long path read back at the end.
TEST(CInf, WritesSoftwareSettingsBelowTheServicesDeviceKey)
{
    InfScene scene(header() + "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n"
                              "[Zov.Service]\r\nServiceType = 1\r\nStartType = 3\r\n"
                              "[Zov.SoftwareSettings]\r\nAddReg = Zov.Soft\r\n"
                              "[Zov.Soft]\r\nHKR, Parameters, Level, 0x10001, 3\r\n");
    CInf inf(infPath);
    EXPECT_EQ(inf.Install(nullptr), 1);
    registry::Value level;
    ASSERT_EQ(registry::queryValue(machine, u"System\\CurrentControlSet\\Services\\zovsvc\\Device0\\Parameters",
                                   u"Level", level),
              registry::Success);
    // The flags 0x10001 make the value a 32-bit number.
    EXPECT_EQ(registry::dwordOf(level), 3u);
}

TEST(CInf, InstallsALegacyDeviceForItsFirstServiceOnce)
{
    // The INF has a class and a services section but no file lists, so the answer of Install
    // depends on the service and its device alone.
    const std::string inf = "[Version]\r\nSignature = $Windows NT$\r\nClass = System\r\n"
                            "ClassGUID = {4d36e97d-e325-11ce-bfc1-08002be10318}\r\n"
                            "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n"
                            "[Zov.Service]\r\nServiceType = 1\r\nStartType = 3\r\n";
    struct Case {
        const char *name;
        bool classKnown;
        bool askReboot;
        bool deviceThere;
        int answer;
        int reboot;
        // Tells whether the install wrote the service's name into the device key. For a device
        // that was already there it must stay unwritten, since the key made by the test has no
        // such value.
        bool serviceRecorded;
    };
    const Case cases[] = {
        {"a new device", true, false, false, 1, 0, true},
        {"a device install that asks a restart", true, true, false, 1, 1, true},
        {"a device that exists is left", true, false, true, 1, 0, false},
        {"a class the system does not know", false, false, false, 0, 0, false},
    };
    // The device key is LEGACY_ and the service's name in capitals, with 0000 as its first
    // instance.
    const std::u16string device = u"System\\CurrentControlSet\\Enum\\Root\\LEGACY_ZOVSVC\\0000";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfScene scene(inf);
        // Without the reset, the class added by an earlier row would still be known in the last
        // row, which needs it to be unknown.
        devices::control::resetDeviceSetup();
        if (c.classKnown)
            devices::control::addDeviceClass(u"{4d36e97d-e325-11ce-bfc1-08002be10318}", u"System");
        // A restart asked for by the device installation must reach the caller's reboot flag,
        // although no file was deferred.
        devices::control::askReboot(c.askReboot);
        if (c.deviceThere)
            registry::createKey(machine, device, false);
        CInf file(infPath);
        int reboot = 0;
        EXPECT_EQ(file.Install(&reboot), c.answer);
        EXPECT_EQ(reboot, c.reboot);
        EXPECT_EQ(stringValue(device, u"Service") == u"zovsvc", c.serviceRecorded);
    }
}

// Each row breaks a different stage of the device installation after the device key has been made.
// The failed attempt must remove that key, because the next install leaves an existing device
// alone and would never complete a half-made one.
TEST(CInf, ALegacyDeviceThatFailedToInstallIsMadeWholeByTheNextInstall)
{
    const std::string inf = "[Version]\r\nSignature = $Windows NT$\r\nClass = System\r\n"
                            "ClassGUID = {4d36e97d-e325-11ce-bfc1-08002be10318}\r\n"
                            "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n"
                            "[Zov.Service]\r\nServiceType = 1\r\nStartType = 3\r\n";
    const std::u16string device = u"System\\CurrentControlSet\\Enum\\Root\\LEGACY_ZOVSVC\\0000";
    struct Case {
        const char *name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*prepare)();
    };
    const Case cases[] = {
        {"the class installer fails", [] { devices::control::failDeviceInstall(0xE0000219); }},
        {"the class driver list cannot be built",
         [] { faults::control::onStandInCall(installtest::failNth("devices.driverList", 1, 5)); }},
        {"a driver cannot be selected",
         [] { faults::control::onStandInCall(installtest::failNth("devices.selectDriver", 1, 5)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfScene scene(inf);
        devices::control::addDeviceClass(u"{4d36e97d-e325-11ce-bfc1-08002be10318}", u"System");
        c.prepare();
        // Each attempt uses its own installer object, so no result is carried over in memory from
        // the failed one.
        EXPECT_EQ(CInf(infPath).Install(nullptr), 0);
        EXPECT_NE(registry::openKey(machine, device), registry::Success) << "the half-made device went again";
        // Both kinds of failure are switched off whichever one the row used, so the second install
        // meets neither.
        devices::control::failDeviceInstall(0);
        faults::control::onStandInCall({});
        EXPECT_EQ(CInf(infPath).Install(nullptr), 1);
        // The recorded name shows that the second install went through the whole device
        // installation and did not skip it as already present.
        EXPECT_EQ(stringValue(device, u"Service"), u"zovsvc");
    }
}

TEST(CInf, AServiceThatFailedToInstallIsInstalledByTheNextInstall)
{
    InfScene scene(header() + "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n"
                              "[Zov.Service]\r\nServiceType = 1\r\nStartType = 3\r\nServiceBinary = %12%\\zov.sys\r\n"
                              "[Zov.SoftwareSettings]\r\nAddReg = Zov.Soft\r\n"
                              "[Zov.Soft]\r\nHKR, Parameters, Level, 0x10001, 3\r\n");
    {
        // The failure lasts only to the end of this block, so the install after it runs normally.
        installtest::FailingCalls failing(installtest::failNth("inf.installServices", 1, 5));
        EXPECT_EQ(CInf(infPath).Install(nullptr), 0);
    }
    // The software settings lie below the service's key, so writing them can create that key
    // although the service failed. The key alone must not pass for a service, or the next install
    // would take it as already there.
    EXPECT_EQ(services::openService(u"zovsvc"), services::DoesNotExist)
        << "the settings written below its key make no service";
    EXPECT_EQ(CInf(infPath).Install(nullptr), 1);
    registry::Value type;
    ASSERT_EQ(registry::queryValue(machine, u"System\\CurrentControlSet\\Services\\zovsvc", u"Type", type),
              registry::Success);
    // The type comes from ServiceType in the INF, so finding it proves that the service itself was
    // created the second time.
    EXPECT_EQ(registry::dwordOf(type), 1u);
}

TEST(CInf, CreatesStartMenuShortcutsOnlyOnMajorVersionFour)
{
    // Path and WorkingDir use %SystemRoot%, which has to appear as C:\Windows in the finished
    // shortcut.
    const std::string inf = header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\nZovStartMenuItems = Zov.Link\r\n"
                                       "[Zov.Copy]\r\nzov.dll\r\n"
                                       "[Zov.Link]\r\nName = \"Zov Tool\"\r\nPath = %SystemRoot%\\zov.exe\r\n"
                                       "Args = /q\r\nWorkingDir = %SystemRoot%\r\nGroup = Zov\r\n";
    for (const std::uint32_t major : {4u, 5u}) {
        SCOPED_TRACE(major);
        InfScene scene(inf);
        kernel::SystemProfile profile;
        profile.majorVersion = major;
        kernel::control::setSystemProfile(profile);
        CInf file(infPath);
        // On version 5 the shortcuts are left out without making the install fail.
        EXPECT_EQ(file.Install(nullptr), 1);
        // The path is the common programs folder, then the item's group, then its name with .lnk
        // added.
        const std::string link = scene.onDriveC("ProgramData/Start Menu/Programs/Zov/Zov Tool.lnk");
        EXPECT_EQ(exists(link), major == 4);
        if (major == 4)
            EXPECT_EQ(contentOf(link), "Description=Zov Tool\nTarget=C:\\Windows\\zov.exe\nArguments=/q\n"
                                       "WorkingDirectory=C:\\Windows\n");
    }
}

TEST(CInf, NamesTheStandardDirectories)
{
    struct Case {
        std::uint32_t id;
        std::u16string folder;
    };
    // Id 24 gives the drive without a trailing backslash, and 13 stands for an id that has no
    // folder.
    const Case cases[] = {
        {10, u"C:\\Windows"},
        {12, u"C:\\Windows\\system32\\drivers"},
        {24, u"C:"},
        {16408, u"C:\\ProgramData\\Start Menu\\Programs\\Startup"},
        {16427, u"C:\\Program Files\\Common"},
        {13, u""},
    };
    InfScene scene(header());
    CInf inf(infPath);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Starting with "x" shows that an unknown id clears the caller's string and does not leave
        // the old text in it.
        CStr folder(u"x");
        EXPECT_EQ(inf.GetStandardDir(c.id, folder), c.folder.empty() ? 0 : 1);
        EXPECT_EQ(folder, c.folder);
    }
}

TEST(CInf, AFileThatIsNoInfInstallsNothing)
{
    InstallScene scene;
    // The text has sections but no Version section, and so does not open as an INF.
    scene.writeOnDriveC("pkg/zov.inf", "[Strings]\r\nA = b\r\n");
    CInf inf(infPath);
    EXPECT_EQ(inf.IsOpen(), 0);
    EXPECT_EQ(inf.ReadVersion(), 0);
    // Even when nothing could be opened, the reboot flag must be written, so a caller never reads
    // its own old value.
    int reboot = -1;
    EXPECT_EQ(inf.Install(&reboot), 0);
    EXPECT_EQ(reboot, 0);
    EXPECT_EQ(inf.GetSignature(), nullptr);
}

// UTF-16LE bytes with their byte-order mark.
std::string utf16File(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        // Little-endian order puts the low byte first: 0xD800 is written as 00 D8.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A UTF-16 INF whose names hold an unpaired surrogate names no file: the section fails, nothing
// is written or left for the restart, and the process goes on.
TEST(CInf, NamesThatAreNotWellFormedUtf16FailTheSectionAndWriteNothing)
{
    // Alone, each of these units is invalid; only a high one followed directly by a low one forms
    // a character.
    const std::u16string high(1, char16_t(0xD800));
    const std::u16string low(1, char16_t(0xDC00));
    struct Case {
        const char *name;
        std::u16string destinationDirs;
        std::u16string lists;
    };
    const Case cases[] = {
        {"a target that ends in a high surrogate", u"DefaultDestDir = 11",
         u"CopyFiles = L\r\n[L]\r\nzov" + high + u", zov.sys\r\n"},
        {"a source with a high surrogate inside", u"DefaultDestDir = 11",
         u"CopyFiles = L\r\n[L]\r\nzov.sys, z" + high + u"x.sys\r\n"},
        {"a target with a lone low surrogate", u"DefaultDestDir = 11",
         u"CopyFiles = L\r\n[L]\r\nzov" + low + u".sys, zov.sys\r\n"},
        {"a folder below the folder id", u"DefaultDestDir = 11, Zov" + high, u"CopyFiles = L\r\n[L]\r\nzov.sys\r\n"},
        {"a folder below the folder id with a lone low surrogate", u"DefaultDestDir = 11, Zov" + low + u"x",
         u"CopyFiles = L\r\n[L]\r\nzov.sys\r\n"},
        {"a rename", u"DefaultDestDir = 11", u"RenFiles = L\r\n[L]\r\nnew" + high + u", old.dll\r\n"},
        {"a deletion at the restart", u"DefaultDestDir = 11", u"DelFiles = L\r\n[L]\r\nold" + high + u",,,1\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfScene scene("");
        scene.writeOnDriveC("Windows/system32/old.dll", "old");
        scene.writeOnDriveC("pkg/zov.inf",
                            utf16File(u"[Version]\r\nSignature = \"$Windows NT$\"\r\n[DestinationDirs]\r\n" +
                                      c.destinationDirs + u"\r\n[Zov.Install]\r\n" + c.lists));
        CInf inf(infPath);
        // The bad names do not keep the INF from opening, so the failure below comes from the
        // section and not from the file.
        ASSERT_EQ(inf.IsOpen(), 1);
        int reboot = -1;
        EXPECT_EQ(inf.InstallSection(u"Zov.Install", &reboot, 0), 0);
        // A folder below the folder id must not be created under a changed name, such as one with
        // the bad unit replaced.
        EXPECT_EQ(namesIn(scene.onDriveC("Windows")), std::vector<std::string>{"system32"});
        EXPECT_EQ(namesIn(scene.onDriveC("Windows/system32")), std::vector<std::string>{"old.dll"});
        EXPECT_TRUE(files::pendingFileOperations().empty());
    }
}

// A folder whose name holds an unpaired surrogate names no folder: none is made, not even the
// well-formed ones on the way to it.
TEST(CInf, CreateFolderRefusesANameThatIsNotWellFormedUtf16)
{
    const std::u16string high(1, char16_t(0xD800));
    const std::u16string low(1, char16_t(0xDC00));
    // The bad unit stands at the end, inside a name, in a folder on the way, and as a pair in the
    // wrong order, where neither half completes the other.
    for (const std::u16string &folder :
         {u"C:\\New\\Zov" + high, u"C:\\New\\Zov" + low + u"x\\", u"C:\\New" + high + u"\\Below",
          u"C:\\New\\" + low + high}) {
        // The units are printed as numbers, because text that is not well formed cannot be shown
        // as such.
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(folder.begin(), folder.end())));
        InfScene scene("");
        CInf inf(infPath);
        EXPECT_EQ(inf.CreateFolder(folder.c_str()), 0);
        // C:\New is well formed in three of the paths and would be made first, so the whole path
        // has to be checked before any folder is created.
        EXPECT_FALSE(exists(scene.onDriveC("New")));
    }
}

} // namespace
