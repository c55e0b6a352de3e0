/*
 * Runs CBaseComponent::Install on small packages and checks its answer, the message buffer and the
 * texts given to the callback. PackageScene supplies the current folder, a post.sh that can start
 * and an empty callback record, installFile builds the install.xml that picks the install type,
 * and install makes the call and gathers its results. The installing tests first put files,
 * devices and faults in place, then call Init, then Install. The last test closes the circle by
 * reading the status of what an earlier component installed.
 */
#include "InstallScene.h"

#include "install/CBaseComponent.h"
#include "install/InstallStatus.h"
#include "install/MessageTable.h"
#include "install/SystemFunctions.h"
#include "platform/devices/DeviceSetupControl.h"
#include "platform/devices/DevicesControl.h"
#include "platform/files/FilesControl.h"
#include "platform/files/pending/PendingFilesControl.h"
#include "platform/kernel/SystemControl.h"
#include "platform/version/VersionControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using installtest::InstallScene;
using installtest::package;

// recordCallback receives nothing but the text, so the record has to be shared static state. It
// outlives each test, which is why PackageScene empties it.
std::vector<std::u16string> &callbackTexts()
{
    static std::vector<std::u16string> texts;
    return texts;
}

// Copies the characters, so the record stays valid after the caller's buffer is gone. The text
// must be non-null and end with a zero.
void recordCallback(const char16_t *text)
{
    callbackTexts().emplace_back(text);
}

// The arguments go unescaped into single-quoted attributes, so they must not hold an apostrophe,
// an ampersand or an opening angle bracket. An empty postInstall leaves out the whole ShellExecute
// element, which is how a case asks for no command.
std::string installFile(const std::string &type, const std::string &inf, const std::string &postInstall)
{
    std::string text =
        "<zov_install><inf_information><inf_file filename='" + inf + "' type='" + type + "'/></inf_information>";
    if (!postInstall.empty())
        text += "<ShellExecute><ShellExecute_Info file='" + postInstall + "'/></ShellExecute>";
    return text + "</zov_install>";
}

// A package in the current folder, with a post-install program that starts.
class PackageScene : public InstallScene {
public:
    // The InstallScene constructor has already entered the scratch folder, so the relative name
    // post.sh lands there. The added owner_exec bit is what lets the script be started as a
    // program.
    PackageScene()
    {
        callbackTexts().clear();
        devices::control::resetDeviceSetup();
        write("post.sh", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions("post.sh", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    }
};

struct Outcome {
    int answer;
    std::u16string message;
};

Outcome install(CBaseComponent &component, const char16_t *language)
{
    // Zero-filled, so a call that writes no message reads back as an empty string, which the
    // successful cases expect.
    char16_t message[512] = {};
    const int answer = component.Install(-1, recordCallback, message, 512, language);
    return {answer, message};
}

TEST(InstallPaths, AnUnknownInstallTypeFailsWithRowZeroAndStillRunsThePostInstallCommand)
{
    struct Case {
        const char *name;
        std::string installXml;
        const char16_t *language;
        int answer;
        install::MessageRow row;
    };
    // A command that starts does not rescue the install: the answer stays 0 with the
    // UnknownInfType text. missing.sh is never written, so in the last case the command's own
    // failure replaces that text with ShellExecuteFailed.
    const Case cases[] = {
        {"no INF element, the command starts",
         "<zov_install><ShellExecute><ShellExecute_Info file='post.sh'/></ShellExecute></zov_install>", u"fr", 0,
         install::UnknownInfType},
        {"an unknown type, in Japanese", installFile("OTHER", "zov.inf", "post.sh"), u"ja", 0, install::UnknownInfType},
        {"an unknown type and a command that is missing", installFile("OTHER", "zov.inf", "missing.sh"), u"fr", 0,
         install::ShellExecuteFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PackageScene scene;
        scene.write("install.xml", c.installXml);
        CBaseComponent component;
        ASSERT_EQ(component.Init(), 1);
        const Outcome outcome = install(component, c.language);
        EXPECT_EQ(outcome.answer, c.answer);
        EXPECT_EQ(outcome.message, install::localizedMessage(c.row, c.language));
        // Stops the test here because back() on an empty vector is undefined. Only the last
        // callback text is compared, and it is English even when the message buffer is Japanese.
        ASSERT_FALSE(callbackTexts().empty());
        EXPECT_EQ(callbackTexts().back(), install::localizedMessage(c.row, u"en"));
    }
}

TEST(InstallPaths, InstallsAnInfPackageAndAnswersTheRebootItNeeds)
{
    // Zov.Install names the copy section, which lists zov.dll, and directory 11 is the Windows
    // system directory. The busy case therefore puts its old file in Windows/system32.
    const std::string inf = "[Version]\r\nSignature=$Windows NT$\r\n[DestinationDirs]\r\nDefaultDestDir = 11\r\n"
                            "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\n[Zov.Copy]\r\nzov.dll\r\n";
    struct Case {
        const char *name;
        std::string packageExtra;
        std::string postInstall;
        bool busy;
        int answer;
        std::u16string message;
    };
    // Answer 1 means done, 2 means done but a reboot is needed, and 0 means failed. Either the
    // package's request or a busy target raises 1 to 2, both without a message, while a command
    // that cannot be opened lowers 1 to 0.
    const Case cases[] = {
        {"done", "", "post.sh", false, 1, u""},
        {"the package asks a reboot", "<installation><install><reboot_required value='YES'/></install></installation>",
         "", false, 2, u""},
        {"a file in use asks a reboot", "", "", true, 2, u""},
        {"a post-install command that cannot be opened turns done into failed", "", "nothere.exe", false, 0,
         install::localizedMessage(install::ShellExecuteFailed, u"en")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PackageScene scene;
        scene.write("zvpkg.xml", package("<version value='1.0'/>" + c.packageExtra));
        scene.write("install.xml", installFile("legacy", "zov.inf", c.postInstall));
        scene.write("zov.inf", inf);
        scene.write("zov.dll", "library");
        // The old file has to sit at the exact target of the copy and be marked in use; otherwise
        // the copy would finish at once and the answer would be 1.
        if (c.busy) {
            scene.writeOnDriveC("Windows/system32/zov.dll", "old");
            files::control::markInUse("C:\\Windows\\system32\\zov.dll");
        }
        CBaseComponent component;
        ASSERT_EQ(component.Init(), 1);
        const Outcome outcome = install(component, u"en");
        EXPECT_EQ(outcome.answer, c.answer);
        EXPECT_EQ(outcome.message, c.message);
    }
}

TEST(InstallPaths, ReportsEachFailureOfTheDriverPath)
{
    // The XML parser turns the escaped ampersand into a plain one, so the listed id equals the
    // hardware id given to addDevice below.
    const std::string device = "<prerequisites><supported_devices><supported_devices_and><supported_device type='pnp'>"
                               "<supported_device_data name='id'>PCI\\VEN_ABCD&amp;DEV_1234</supported_device_data>"
                               "</supported_device></supported_devices_and></supported_devices></prerequisites>";
    struct Case {
        const char *name;
        std::string devices;
        bool present;
        void (*prepare)();
        install::MessageRow row;
    };
    // Each case removes one more obstacle than the one before: hardware is listed, then present,
    // then the updater module exists and only the update itself fails.
    const Case cases[] = {
        {"no hardware listed", "", true, [] {}, install::NoSupportedDevices},
        {"the listed hardware absent", device, false, [] {}, install::NoDevicesFound},
        {"no driver updater", device, true, [] { kernel::control::removeSystemModule(u"newdev.dll"); },
         install::InstallError},
        {"a failed update", device, true, [] { devices::control::failDeviceInstall(0xE0000219); },
         install::DeviceInstallFailed},
    };
    for (const char16_t *language : {u"fr", u"ja"})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            PackageScene scene;
            scene.write("zvpkg.xml", package("<version value='1.0'/>" + c.devices));
            scene.write("install.xml", installFile("PnP", "zov.inf", ""));
            if (c.present)
                devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_1234\\3&0", {u"PCI\\VEN_ABCD&DEV_1234"});
            // Must follow the PackageScene constructor, whose resets would undo a removed module
            // or an injected device fault.
            c.prepare();
            CBaseComponent component;
            ASSERT_EQ(component.Init(), 1);
            const Outcome outcome = install(component, language);
            EXPECT_EQ(outcome.answer, 0);
            EXPECT_EQ(outcome.message, install::localizedMessage(c.row, language));
            // Comparing the whole vector proves that the callback ran exactly once, in English,
            // whatever language the caller asked for.
            EXPECT_EQ(callbackTexts(), std::vector<std::u16string>{install::localizedMessage(c.row, u"en")});
        }
}

TEST(InstallPaths, EnglishStandsInForFrenchButNotForJapanese)
{
    for (install::MessageRow row :
         {install::UnknownInfType, install::NoSupportedDevices, install::InstallError, install::NoDevicesFound,
          install::DeviceInstallFailed, install::ShellExecuteFailed}) {
        SCOPED_TRACE(row);
        // Building a u16string keeps this a comparison of characters, not of addresses.
        EXPECT_EQ(std::u16string(install::localizedMessage(row, u"fr")), install::localizedMessage(row, u"en"));
        // Nothing is asserted about the Japanese ShellExecuteFailed text; the other five rows must
        // differ from English.
        if (row != install::ShellExecuteFailed)
            EXPECT_NE(std::u16string(install::localizedMessage(row, u"ja")), install::localizedMessage(row, u"en"));
    }
}

TEST(InstallPaths, AnInstalledInfPackageReadsAsInstalledWithTheSameVersion)
{
    PackageScene scene;
    scene.write("zvpkg.xml", package("<version value='2.10.0.7'/><sw_keys><sw_keys_and><sw_key name='zov.dll'>"
                                     "<sw_key_expectedpath>%SystemRoot%\\system32</sw_key_expectedpath></sw_key>"
                                     "</sw_keys_and></sw_keys>"));
    scene.write("install.xml", installFile("LEGACY", "zov.inf", ""));
    scene.write("zov.inf", "[Version]\r\nSignature=$Windows NT$\r\n[DestinationDirs]\r\nDefaultDestDir = 11\r\n"
                           "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\n[Zov.Copy]\r\nzov.dll\r\n");
    scene.write("zov.dll", "library");
    // Each word packs two 16-bit parts: 0x0002000A is 2.10 and 0x00000007 is 0.7, together the
    // package's 2.10.0.7. The stamp precedes the install so that the installed copy carries it.
    ASSERT_TRUE(version::control::stamp(u"zov.dll", {0x0002000A, 0x00000007, 0x0002000A, 0x00000007}, {}));
    {
        CBaseComponent before;
        ASSERT_EQ(before.Init(), 1);
        install::InstallStatusRecord record{};
        ASSERT_EQ(before.GetInstallStatus(&record, sizeof record, u"en"), 1);
        EXPECT_EQ(record.status, install::Installable);
        EXPECT_EQ(before.Install(0, nullptr, nullptr, 0, u"en"), 1);
    }
    files::control::restart();
    // A fresh component after the simulated restart holds nothing from the first one, so its
    // status must come from what the install left on the machine.
    CBaseComponent after;
    ASSERT_EQ(after.Init(), 1);
    install::InstallStatusRecord record{};
    ASSERT_EQ(after.GetInstallStatus(&record, sizeof record, u"en"), 1);
    EXPECT_EQ(record.status, install::InstalledSameVersion);
}

} // namespace
