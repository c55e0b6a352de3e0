/*
 * Checks how a driver package is copied into a folder and installed for the devices that match it.
 * A driver object collects file names from an INF, copies each with its compressed form, and then
 * runs the system's driver update once per hardware identifier. DriverScene lays out the INF and
 * the package; a test then adds devices or plans failures, and only after that creates the driver
 * and runs it. Results are read back from the copied files, the recorded driver updates and the
 * device's registry key.
 */
#include "FailingCalls.h"
#include "InstallScene.h"
#include "PlantedFile.h"

#include "install/CWin2000PnPDriver.h"
#include "install/SystemFunctions.h"
#include "platform/devices/DeviceSetupControl.h"
#include "platform/devices/DevicesControl.h"
#include "platform/files/FilesControl.h"
#include "platform/kernel/SystemControl.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using installtest::InstallScene;
using installtest::narrow;
using installtest::wide;

// One INF that exercises the different ways to name a file: a catalog, a file named directly after
// an at sign, a copy list, a second CopyFiles line with an empty list, and an entry whose source
// name differs from its target name. The service zovsvc is what a successful install records on
// the device.
const std::string driverInf = "[Version]\r\nSignature = $Windows NT$\r\nCatalogFile.ntamd64 = zov.cat\r\n"
                              "[Manufacturer]\r\nZov = Zov.Models, NTamd64\r\n"
                              "[Zov.Models.NTamd64]\r\n\"Zov Adapter\" = Zov.Install, PCI\\VEN_ABCD&DEV_1234\r\n"
                              "[Zov.Install]\r\nCopyFiles = Zov.Copy, @extra.dll\r\nCopyFiles = Empty.List\r\n"
                              "[Zov.Copy]\r\nzov.sys\r\nzovcfg.dll, zovcfg.src\r\n[Empty.List]\r\n"
                              "[Zov.Install.Services]\r\nAddService = zovsvc, 2, Zov.Service\r\n"
                              "[Zov.Service]\r\nServiceType = 1\r\nStartType = 3\r\n";

// The INF where the driver installer reads it, beside the library (one name per test process,
// as tests run side by side), and the package files in the current folder.
class DriverScene : public InstallScene {
public:
    // The given INF goes beside the library, while the package folder gets driverInf under the
    // same name. A test that passes its own INF therefore changes the lists the driver reads, not
    // the INF file that would be copied.
    explicit DriverScene(const std::string &inf = driverInf)
    {
        char16_t folder[4096] = {};
        moduleDirectory(folder, 4096);
        infName_ = "pnp-" + std::to_string(getpid()) + ".inf";
        modulePath_ = std::filesystem::path(narrow(folder)) / infName_;
        std::ofstream(modulePath_, std::ios::binary) << inf;
        for (const char *file :
             {"zov.sys", "zov.sy_", "zovcfg.src", "zovcfg.sr_", "extra.dll", "extra.dl_", "zov.cat", "zov.ca_"})
            write(file, file);
        write(infName_, driverInf);
        // The compressed form's name swaps the last letter for an underscore, so pnp-42.inf is
        // joined by pnp-42.in_. Without this file a full copy would report failure.
        write(infName_.substr(0, infName_.size() - 1) + "_", "compressed inf");
        // Tests compare the number of driver updates with a fixed count, so each scene has to
        // start with fresh device setup state.
        devices::control::resetDeviceSetup();
    }
    // The library's folder is shared by all scenes, so the INF placed there has to be removed with
    // its scene.
    ~DriverScene() { std::filesystem::remove(modulePath_); }

    std::u16string infName() const { return wide(infName_); }
    std::string inDriverFolder(const std::string &name) const
    {
        return onDriveC("Windows/system32/ZOVSYSTEM/pnpdrvs/" + name);
    }

private:
    std::string infName_;
    std::filesystem::path modulePath_;
};

std::vector<std::string> names(const std::vector<CStr> &list)
{
    std::vector<std::string> out;
    for (const CStr &name : list)
        out.push_back(narrow(name));
    return out;
}

TEST(CWin2000PnPDriver, AddsEachFileWithItsCompressedFormOnce)
{
    struct Case {
        const char16_t *name;
        std::vector<std::string> files;
    };
    // An extension of three letters loses its last one to the underscore, so driver.sys gives
    // driver.sy_. A shorter extension is kept and the underscore added, as in a.ab_, and a name
    // with no extension gets a dot and an underscore. An empty or null name adds nothing.
    const Case cases[] = {
        {u"driver.sys", {"driver.sys", "driver.sy_"}},
        {u"a.ab", {"a.ab", "a.ab_"}},
        {u"readme", {"readme", "readme._"}},
        {u"lib.x", {"lib.x", "lib.x_"}},
        {u"", {}},
        {nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name != nullptr ? narrow(c.name) : "null");
        CWin2000PnPDriver driver(u"zov.inf", true);
        driver.AddFile(c.name);
        // The repeated call must leave the list as it was, without a second pair of names.
        driver.AddFile(c.name);
        EXPECT_EQ(names(driver.GetFiles()), c.files);
    }
}

TEST(CWin2000PnPDriver, CopiesTheInfItsCatalogsAndEveryListedFile)
{
    DriverScene scene;
    CWin2000PnPDriver driver(scene.infName().c_str(), true);
    EXPECT_EQ(driver.CopyDriverFiles(u"C:\\Windows\\system32\\ZOVSYSTEM\\pnpdrvs"), 1);
    const std::string inf = narrow(scene.infName());
    // The order is part of the check: the INF, its catalog, the name after the at sign, then the
    // names from the copy list, although the INF mentions the list before extra.dll. The zovcfg
    // entry appears under its source name zovcfg.src, and zovcfg.dll is not in the list at all.
    EXPECT_EQ(names(driver.GetFiles()),
              (std::vector<std::string>{inf, inf.substr(0, inf.size() - 1) + "_", "zov.cat", "zov.ca_", "extra.dll",
                                        "extra.dl_", "zov.sys", "zov.sy_", "zovcfg.src", "zovcfg.sr_"}));
    for (const std::string &file : names(driver.GetFiles()))
        EXPECT_TRUE(std::filesystem::exists(scene.inDriverFolder(file))) << file;
}

TEST(CWin2000PnPDriver, AMissingCompressedFormFailsTheCopyWhileTheOthersAreCopied)
{
    DriverScene scene;
    // Only the compressed form goes, so zov.sys is still there to copy. The zovcfg files come
    // later in the list, and zovcfg.sr_ arriving shows that the copy goes on after a failure.
    std::filesystem::remove("zov.sy_");
    CWin2000PnPDriver driver(scene.infName().c_str(), true);
    EXPECT_EQ(driver.CopyDriverFiles(u"C:\\drivers"), 0);
    EXPECT_TRUE(std::filesystem::exists(scene.onDriveC("drivers/zovcfg.sr_")));
    EXPECT_FALSE(std::filesystem::exists(scene.onDriveC("drivers/zov.sy_")));
}

TEST(CWin2000PnPDriver, ANameThatLeavesTheFolderCopiesNothing)
{
    // From C:\a\b\c (R/C/a/b/c in the drive root R) and from the package folder S/p/q/r/s in
    // the scratch folder S, the name climbs to R/outside/victim and S/outside/victim.
    const std::string climbs = "..\\..\\..\\..\\outside\\victim";
    struct Case {
        const char *name;
        std::string inf;
        std::string infName;
    };
    const std::string version = "[Version]\r\nSignature = $Windows NT$\r\n";
    // Each entry brings an unacceptable name in by a different route, since a check on one route
    // would not cover the others. The name C:victim has no dots to climb with, so looking for
    // parent folders alone would let it through.
    const Case cases[] = {
        {"a copy list's name", version + "[I]\r\nCopyFiles = L\r\n[L]\r\n" + climbs + "\r\n", ""},
        {"a copy list's source name", version + "[I]\r\nCopyFiles = L\r\n[L]\r\nzov.sys, " + climbs + "\r\n", ""},
        {"a name after an at sign", version + "[I]\r\nCopyFiles = @" + climbs + "\r\n", ""},
        {"a catalog", version + "CatalogFile.nt = " + climbs + "\r\n", ""},
        {"a name with a drive", version + "[I]\r\nCopyFiles = @C:victim\r\n", ""},
        {"the INF's own name", version, climbs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverScene scene(c.inf);
        const std::filesystem::path package = std::filesystem::current_path();
        const auto victim = installtest::plant(scene.driveRoot() + "/outside/victim", "planted");
        // The climbing source name leads to a real payload, so a missing source cannot be what
        // keeps the victim intact.
        scene.write("outside/victim", "payload");
        scene.write("p/q/r/s/zov.sys", "driver");
        // The climb of four folders only reaches the planted names from a package folder at this
        // depth. The INF is still found, since its lists are read from beside the library.
        std::filesystem::current_path(package / "p/q/r/s");
        CWin2000PnPDriver driver(c.infName.empty() ? scene.infName().c_str() : wide(c.infName).c_str(), true);
        EXPECT_EQ(driver.CopyDriverFiles(u"C:\\a\\b\\c"), 0);
        // Goes back to the scratch folder before the scene ends, as the current folder is shared
        // by the whole process.
        std::filesystem::current_path(package);
        EXPECT_TRUE(installtest::untouched(victim));
        EXPECT_FALSE(std::filesystem::exists(scene.onDriveC("a"))) << "not even the folder is made";
    }
}

TEST(CWin2000PnPDriver, InstallsTheDriverForEachIdentifierOnce)
{
    struct Case {
        const char *name;
        std::vector<const char16_t *> ids;
        void (*prepare)();
        int code;
        std::size_t updates;
    };
    // Codes 1 to 3 mean the install stopped before any update ran, hence 0 updates. Code 4 means
    // an update was tried and failed. With one present and one absent device both updates are
    // tried, and the single failure decides the result. An identifier added twice is updated once.
    const Case cases[] = {
        {"no identifier", {}, [] {}, 1, 0},
        {"no driver updater",
         {u"PCI\\VEN_ABCD&DEV_1234"},
         [] { kernel::control::removeSystemModule(u"newdev.dll"); },
         2,
         0},
        {"no update function",
         {u"PCI\\VEN_ABCD&DEV_1234"},
         [] { kernel::control::removeSystemFunction(u"newdev.dll", "UpdateDriverForPlugAndPlayDevicesW"); },
         3,
         0},
        {"a present device, added twice", {u"PCI\\VEN_ABCD&DEV_1234", u"PCI\\VEN_ABCD&DEV_1234"}, [] {}, 0, 1},
        {"a device that is not present", {u"PCI\\VEN_ABCD&DEV_1234", u"PCI\\VEN_FFFF&DEV_0001"}, [] {}, 4, 2},
        {"a device the INF lists no driver for",
         {u"PCI\\VEN_ABCD&DEV_9999"},
         [] { devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_9999\\3&1", {u"PCI\\VEN_ABCD&DEV_9999"}); },
         4,
         1},
        {"a failing device install",
         {u"PCI\\VEN_ABCD&DEV_1234"},
         [] { devices::control::failDeviceInstall(0xE0000219); },
         4,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverScene scene;
        devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_1234\\3&0",
                                    {u"PCI\\VEN_ABCD&DEV_1234&SUBSYS_00000000", u"PCI\\VEN_ABCD&DEV_1234"});
        // Runs after the device is added and before the driver exists, so a case can take away a
        // system function or add another device.
        c.prepare();
        CWin2000PnPDriver driver(scene.infName().c_str(), true);
        for (const char16_t *id : c.ids)
            driver.AddHardwareId(id);
        EXPECT_EQ(driver.InstallDriver(), c.code);
        EXPECT_EQ(devices::control::driverUpdates().size(), c.updates);
    }
}

TEST(CWin2000PnPDriver, RecordsTheDriverOnThePresentDeviceAndTheRebootItAsks)
{
    DriverScene scene;
    devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_1234\\3&0", {u"PCI\\VEN_ABCD&DEV_1234"});
    devices::control::askReboot(true);
    CWin2000PnPDriver driver(scene.infName().c_str(), false);
    // The eight characters stand for vendor ABCD and device 1234. The install succeeds only if
    // they become the identifier PCI\VEN_ABCD&DEV_1234 of the device added above.
    driver.AddHardwareIdText(u"ABCD1234");
    EXPECT_EQ(driver.InstallDriver(), 0);
    EXPECT_EQ(driver.IsRebootNeeded(), 1);
    registry::Value service;
    ASSERT_EQ(registry::queryValue(registry::Root::LocalMachine,
                                   u"System\\CurrentControlSet\\Enum\\PCI\\VEN_ABCD&DEV_1234\\3&0", u"Service",
                                   service),
              registry::Success);
    EXPECT_EQ(registry::stringOf(service), u"zovsvc");
    EXPECT_TRUE(std::filesystem::exists(scene.inDriverFolder(narrow(scene.infName()))));
}

TEST(CWin2000PnPDriver, ADriverFileThatDidNotArriveFailsTheInstall)
{
    struct Case {
        const char *name;
        void (*prepare)(const DriverScene &scene);
        std::size_t updates;
    };
    // A copy that fails, or a target that is in use, stops the install before the update, so 0
    // updates are counted. A driver absent from the package in both forms does not stop it there:
    // the update runs once and is what fails.
    const Case cases[] = {
        {"the driver's copy fails",
         [](const DriverScene &) {
             // Returning a code fails the call and returning nullopt lets it through. The
             // backslash in the suffix limits the rule to a file named exactly zov.sys inside a
             // folder, and zov.sy_ is still copied.
             faults::control::onStandInCall([](std::string_view call, std::string_view subject) {
                 return call == "files.copy" && subject.ends_with("\\zov.sys") ? std::optional<std::uint32_t>(112)
                                                                                : std::nullopt;
             });
         },
         0},
        {"the catalog in the driver folder is in use",
         [](const DriverScene &) { files::control::markInUse("C:\\Windows\\system32\\ZOVSYSTEM\\pnpdrvs\\zov.cat"); },
         0},
        {"the package holds the driver in neither form",
         [](const DriverScene &) {
             std::filesystem::remove("zov.sys");
             std::filesystem::remove("zov.sy_");
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverScene scene;
        devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_1234\\3&0", {u"PCI\\VEN_ABCD&DEV_1234"});
        c.prepare(scene);
        CWin2000PnPDriver driver(scene.infName().c_str(), true);
        driver.AddHardwareId(u"PCI\\VEN_ABCD&DEV_1234");
        EXPECT_EQ(driver.InstallDriver(), CWin2000PnPDriver::UpdateFailed);
        EXPECT_EQ(devices::control::driverUpdates().size(), c.updates);
        registry::Value service;
        // The result code alone would not show a half-finished install, so the device's key must
        // also lack the service name.
        EXPECT_NE(registry::queryValue(registry::Root::LocalMachine,
                                       u"System\\CurrentControlSet\\Enum\\PCI\\VEN_ABCD&DEV_1234\\3&0", u"Service",
                                       service),
                  registry::Success)
            << "no driver is recorded on the device";
    }
}

} // namespace
