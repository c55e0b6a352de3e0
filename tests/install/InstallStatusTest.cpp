/*
 * Checks how CBaseComponent judges a package against the machine: the combined status record, and
 * separately the system, edition, disk space and installed checks behind it. The tests describe
 * the machine through package files, simulated devices, services, registry values and stamped
 * files, then call Init and query the component. The helper status reads the record through
 * GetProperty, while the size test calls GetInstallStatus directly. Each case builds its own
 * InstallScene, so no case inherits another's machine.
 */
#include "InstallScene.h"

#include "install/CBaseComponent.h"
#include "install/InstallStatus.h"
#include "install/MessageTable.h"
#include "platform/devices/DevicesControl.h"
#include "platform/kernel/SystemControl.h"
#include "platform/registry/RegistryStore.h"
#include "platform/services/ServiceManager.h"
#include "platform/version/VersionControl.h"
#include "platform/wmi/WmiControl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using installtest::InstallScene;
using installtest::package;
using installtest::wide;

// Names C:\Zov\zov.dll, the file stampInstalled creates. Whether that file exists, and with which
// version, decides the installed states below.
const std::string expectedFile = "<sw_keys><sw_keys_and><sw_key name='zov.dll'>"
                                 "<sw_key_expectedpath>C:\\Zov</sw_key_expectedpath></sw_key></sw_keys_and></sw_keys>";
const std::string presentDevice = "<supported_devices><supported_devices_and><supported_device type='pnp'>"
                                  "<supported_device_data name='id'>PCI\\VEN_ABCD&amp;DEV_1234</supported_device_data>"
                                  "</supported_device></supported_devices_and></supported_devices>";

// Each word holds two 16-bit version parts, so ms 0x00010002 and ls 0x00030004 stand for 1.2.3.4.
// A failed ASSERT_TRUE returns from this helper only; the calling test records the failure but
// goes on.
void stampInstalled(const InstallScene &scene, std::uint32_t ms, std::uint32_t ls)
{
    scene.writeOnDriveC("Zov/zov.dll", "library");
    ASSERT_TRUE(version::control::stamp(u"C:\\Zov\\zov.dll", {ms, ls, ms, ls}, {}));
}

install::InstallStatusRecord status(CBaseComponent &component, const char16_t *language, int *answer = nullptr)
{
    install::InstallStatusRecord record;
    // The non-zero fill makes a field the component leaves unwritten show up as junk instead of
    // passing for a zero status or an empty text.
    std::memset(&record, 0x5A, sizeof record);
    const int answered = component.GetProperty(CBaseComponent::PropertyInstallStatus, &record, sizeof record, language);
    if (answer != nullptr)
        *answer = answered;
    return record;
}

// The fill in status contains no zeros, so this relies on the component ending the text with one,
// even when there is nothing to say.
std::u16string text(const install::InstallStatusRecord &record)
{
    return std::u16string(record.text, std::char_traits<char16_t>::length(record.text));
}

TEST(InstallStatus, RefusesARecordSmallerThanTheHostsAndWritesNothing)
{
    InstallScene scene;
    CBaseComponent component;
    ASSERT_EQ(component.Init(), 1);
    install::InstallStatusRecord record;
    std::memset(&record, 0x5A, sizeof record);
    // 2051 is one byte short of the accepted 2052. The status still holding four fill bytes shows
    // that the refused call did not touch it.
    EXPECT_EQ(component.GetInstallStatus(&record, 2051, u"en"), 0);
    EXPECT_EQ(record.status, 0x5A5A5A5A);
    EXPECT_EQ(component.GetInstallStatus(&record, 2052, u"en"), 1);
    EXPECT_EQ(record.status, install::Installable);
}

// The first check that decides sets the status. Absent hardware outranks the dependencies:
// otherModel gives HardwareAbsentInstalled without the device but CannotInstall with it. An
// unsupported system and too little disk also explain themselves in the text, whereas a failed
// dependency leaves the text empty.
TEST(InstallStatus, CombinesTheChecksInTheirOrder)
{
    struct Case {
        const char *name;
        std::string prerequisites;
        bool device;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> installed; // file version words
        std::string dependencies;                                         // "dependency.xml", none when empty
        const char16_t *language;
        std::int32_t status;
        std::u16string text;
    };
    // Works only while the scene's default system does not match major version 5.
    const std::string unsupported = "<supported_operating_systems><supported_operating_system platform='nt' major='5'/>"
                                    "</supported_operating_systems>";
    // The largest 32-bit value, about 4 TB when counted in kilobytes, so the case assumes that
    // less than this is free.
    const std::string hugeDisk = "<required_diskspace size_kb='4294967295'/>";
    const std::string otherModel =
        "<componentdependencies><dependent_hardware><platforms><platform model='Other 1'/>"
        "<platform model='Other 2'/></platforms></dependent_hardware></componentdependencies>";
    // One matching platform is enough: the first entry is also in otherModel, which is refused, so
    // the second one alone makes this case installable.
    const std::string thisModel = "<componentdependencies><dependent_hardware><platforms><platform model='Other 1'/>"
                                  "<platform model='kiva model 100 '/></platforms></dependent_hardware>"
                                  "</componentdependencies>";
    const Case cases[] = {
        {"an unsupported system, in French", unsupported, true, std::nullopt, "", u"FR", install::CannotInstall,
         install::messageText(install::OsNotSupported, u"fr")},
        {"too little disk, in Japanese", hugeDisk, true, std::nullopt, "", u"ja", install::CannotInstall,
         install::messageText(install::NotEnoughDiskSpace, u"ja")},
        {"not installed", "", true, std::nullopt, "", u"en", install::Installable, u""},
        {"installed older", "", true, std::pair{0x00010002u, 0x00030003u}, "", u"en", install::InstalledOlder, u""},
        {"installed, same version", "", true, std::pair{0x00010002u, 0x00030004u}, "", u"en",
         install::InstalledSameVersion, u""},
        {"installed newer: 1.2.3.10 above 1.2.3.4", "", true, std::pair{0x00010002u, 0x0003000Au}, "", u"en",
         install::InstalledNewer, u""},
        {"hardware absent, installed, whatever the dependencies", "", false, std::pair{0x00010002u, 0x00030004u},
         otherModel, u"en", install::HardwareAbsentInstalled, u""},
        {"hardware absent, not installed", "", false, std::nullopt, "", u"en", install::HardwareAbsentNotInstalled,
         u""},
        {"a dependency on another model", "", true, std::nullopt, otherModel, u"en", install::CannotInstall, u""},
        {"a dependency on this model", "", true, std::nullopt, thisModel, u"en", install::Installable, u""},
        {"a dependency file that does not load", "", true, std::nullopt, "<componentdependencies>", u"en",
         install::CannotInstall, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        wmi::control::reset();
        // The device is always listed as a prerequisite, so the device flag of the case alone
        // decides whether the hardware is present.
        scene.write("zvpkg.xml", package("<version value='1.2.3.4'/>" + expectedFile + "<prerequisites>" +
                                         presentDevice + c.prerequisites + "</prerequisites>"));
        if (c.device)
            devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_1234\\3&0", {u"PCI\\VEN_ABCD&DEV_1234"});
        if (c.installed)
            stampInstalled(scene, c.installed->first, c.installed->second);
        // No file and a broken file are different cases. Without dependency.xml nothing is
        // demanded, but the unclosed root element of the last case cannot be loaded and blocks the
        // install.
        if (!c.dependencies.empty())
            scene.write("dependency.xml", c.dependencies);
        CBaseComponent component;
        ASSERT_EQ(component.Init(), 1);
        int answer = 0;
        const install::InstallStatusRecord record = status(component, c.language, &answer);
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(record.status, c.status);
        EXPECT_EQ(text(record), c.text);
    }
}

TEST(InstallStatus, AServiceMarkedForRemovalCannotBeInstalled)
{
    InstallScene scene;
    scene.write("zvpkg.xml", package("<version value='1.0'/>"));
    scene.write("install.xml", "<zov_install><inf_information><inf_file filename='zov.inf' type='LEGACY'/>"
                               "</inf_information></zov_install>");
    // The component learns the service name from AddService in this file, which install.xml points
    // to. The name must match the service created below and the registry path of its key.
    scene.write("zov.inf", "[Version]\nSignature=$Windows NT$\n[Zov.Services]\nAddService = zovsvc,, Zov.Svc\n"
                           "[Zov.Svc]\nServiceType = 1\n");
    ASSERT_EQ(services::createService({u"zovsvc", u"Zov", u"zov.sys"}), services::Success);
    // The service stays in place with DeleteFlag set to 1, which is how Windows marks a service
    // whose removal is pending. GetServiceState then answers 1 and the status becomes
    // CannotInstall with the German text.
    registry::setValue(registry::Root::LocalMachine, u"System\\CurrentControlSet\\Services\\zovsvc", u"DeleteFlag",
                       registry::dwordValue(1));
    CBaseComponent component;
    ASSERT_EQ(component.Init(), 1);
    EXPECT_EQ(component.GetServiceState(), 1);
    const install::InstallStatusRecord record = status(component, u"de");
    EXPECT_EQ(record.status, install::CannotInstall);
    EXPECT_EQ(text(record), install::messageText(install::MarkedForRemoval, u"de"));
}

TEST(InstallStatus, ChecksTheSystemAgainstEachSupportedEntry)
{
    struct Case {
        const char *name;
        install::SupportedSystem entry;
        std::uint32_t major;
        std::u16string servicePack;
        std::uint16_t architecture;
        std::uint32_t productType;
        int accepted;
    };
    // Asks for major version 5 with service pack 2 as a minimum: pack 3 passes, while pack 1 and
    // an empty pack string fail. The plain "nt" platform also refuses architecture 9, which is
    // x64, and accepts 0, which is x86.
    const install::SupportedSystem nt5sp2{u"nt", 5, -1, 2, 0xFFFF};
    // The x64 platform name accepts architecture 9, and with -1 in the service pack place an empty
    // pack string passes. What separates the three server cases is then the product type: 8 and 1
    // are accepted, 13 is not.
    const install::SupportedSystem server{u"nt_x86-64", 6, -1, -1, 0xFF05};
    const Case cases[] = {
        {"sp2 on x86", nt5sp2, 5, u"Service Pack 2", 0, 0, 1},
        {"sp3 on x86", nt5sp2, 5, u"Service Pack 3", 0, 0, 1},
        {"sp1 on x86", nt5sp2, 5, u"Service Pack 1", 0, 0, 0},
        {"no service pack", nt5sp2, 5, u"", 0, 0, 0},
        {"sp2 on x64", nt5sp2, 5, u"Service Pack 2", 9, 0, 0},
        {"another major version", nt5sp2, 6, u"Service Pack 2", 0, 0, 0},
        {"a full server for srvr", server, 6, u"", 9, 8, 1},
        {"a server core is no srvr", server, 6, u"", 9, 13, 0},
        {"a workstation counts as a full server", server, 6, u"", 9, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        kernel::SystemProfile profile;
        profile.majorVersion = c.major;
        profile.servicePack = c.servicePack;
        profile.nativeArchitecture = c.architecture;
        profile.productType = c.productType;
        kernel::control::setSystemProfile(profile);
        CBaseComponent component;
        ASSERT_EQ(component.Init(), 1);
        // No package file is written, so the list of supported systems is still empty here and
        // accepts any system. This must be checked before AppendItem, because a single entry is
        // enough to make the check selective.
        EXPECT_EQ(component.CheckOperatingSystem(), 1) << "no entries accept any system";
        component.AppendItem(c.entry);
        EXPECT_EQ(component.CheckOperatingSystem(), c.accepted);
    }
}

TEST(InstallStatus, EditionMasksOfTheRunningSystem)
{
    struct Case {
        std::uint32_t productType;
        bool r2;
        std::uint16_t mask;
    };
    // The high byte depends on the product type alone, while the low byte also depends on the R2
    // flag. Type 8 gives 0x0405, or 0x0404 on R2; type 14 gives 0x0102, or 0x0108 on R2.
    const Case cases[] = {{8, false, 0x0405},  {8, true, 0x0404},  {25, false, 0x0205}, {12, true, 0x0408},
                          {14, false, 0x0102}, {14, true, 0x0108}, {1, false, 0xFF05},  {1, true, 0xFF04}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.productType);
        InstallScene scene;
        kernel::SystemProfile profile;
        profile.serverR2 = c.r2;
        kernel::control::setSystemProfile(profile);
        // A static call, so no component or Init is needed. The product type comes from the
        // argument, but the R2 flag is taken from the profile set above.
        EXPECT_EQ(CBaseComponent::systemEditionMask(c.productType), c.mask);
    }
}

TEST(InstallStatus, NoDiskSpaceNeededPassesWithoutMeasuring)
{
    InstallScene scene;
    CBaseComponent component;
    ASSERT_EQ(component.Init(), 1);
    // The requirement is still zero, so even a path on a drive that the test never set up passes.
    // The calls below raise the requirement and must come after this one: 1 fits, the 32-bit
    // maximum does not, and a null path is accepted in both.
    EXPECT_EQ(component.CheckDiskSpace(u"Q:\\nowhere"), 1);
    component.SetRequiredDiskSpace(1);
    EXPECT_EQ(component.CheckDiskSpace(nullptr), 1);
    component.SetRequiredDiskSpace(0xFFFFFFFF);
    EXPECT_EQ(component.CheckDiskSpace(nullptr), 0);
}

// The INF names a device class, so the existing service alone does not count as installed. Its
// Enum key must also account for the one device that is present: a missing Count or a Count of 0
// fails, and so does a Count of 1 whose entry is a Root\LEGACY_ device. Only a Count of 1 with the
// PCI device itself passes.
TEST(InstallStatus, ADriverOfAClassCountsAsInstalledOnlyWithItsDevices)
{
    struct Case {
        const char *name;
        std::optional<std::uint32_t> count;
        std::u16string first;
        int installed;
    };
    const Case cases[] = {
        {"no Enum count", std::nullopt, u"", 0},
        {"one device, a legacy one", 1u, u"Root\\LEGACY_ZOVSVC\\0000", 0},
        {"one device for the one present", 1u, u"PCI\\VEN_ABCD&DEV_1234\\3&0", 1},
        {"no device for the one present", 0u, u"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        scene.write("zvpkg.xml", package("<version value='1.0'/><prerequisites>" + presentDevice + "</prerequisites>"));
        scene.write("install.xml", "<zov_install><inf_information><inf_file filename='zov.inf' type='PNP'/>"
                                   "</inf_information></zov_install>");
        scene.write("zov.inf", "[Version]\nSignature=$Windows NT$\nClass=SCSIAdapter\nClassGUID={4d36e97b}\n"
                               "[Zov.Services]\nAddService = zovsvc,, Zov.Svc\n[Zov.Svc]\nServiceType = 1\n");
        // The same instance path appears in the passing case as Enum value "0", which ties the
        // service to the device that is present.
        devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_1234\\3&0", {u"PCI\\VEN_ABCD&DEV_1234"});
        ASSERT_EQ(services::createService({u"zovsvc", u"Zov", u"zov.sys"}), services::Success);
        const std::u16string enumKey = u"System\\CurrentControlSet\\Services\\zovsvc\\Enum";
        registry::createKey(registry::Root::LocalMachine, enumKey, false);
        // With no count the Enum key still exists and only its Count value is absent, so the first
        // case tests the missing value and not a missing key.
        if (c.count)
            registry::setValue(registry::Root::LocalMachine, enumKey, u"Count", registry::dwordValue(*c.count));
        registry::setValue(registry::Root::LocalMachine, enumKey, u"0", registry::stringValue(c.first));
        CBaseComponent component;
        ASSERT_EQ(component.Init(), 1);
        EXPECT_EQ(component.IsInstalled(), c.installed);
    }
}

} // namespace
