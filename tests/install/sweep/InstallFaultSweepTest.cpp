/*
 * Sweeps single faults through install operations on a simulated Windows machine. Each operation
 * first runs cleanly while a hook records the system calls it makes, and the machine it leaves,
 * with files, registry and service states, becomes the reference. For chosen recorded calls and
 * each fault kind that fits them, a fresh scene is prepared, the operation runs with that one
 * fault, and then it runs again without it. A run may fail, but one that answers success must
 * leave the reference machine. The faults and the hook are process-wide state, so the hook is set
 * only while an operation runs.
 */
#include "InstallScene.h"

#include "foundation/RecordingClock.h"
#include "install/CInf.h"
#include "install/CServiceControl.h"
#include "install/CWin2000PnPDriver.h"
#include "install/SystemFunctions.h"
#include "platform/devices/DeviceSetupControl.h"
#include "platform/devices/DevicesControl.h"
#include "platform/faults/StandInCallsControl.h"
#include "platform/files/FilesControl.h"
#include "platform/files/pending/PendingFilesControl.h"
#include "platform/registry/RegistryControl.h"
#include "platform/registry/RegistryStore.h"
#include "platform/services/ServiceManager.h"
#include "platform/services/ServicesControl.h"
#include "tests/support/SweepIndexes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using installtest::InstallScene;
using installtest::narrow;
using installtest::wide;

constexpr registry::Root machine = registry::Root::LocalMachine;
constexpr std::size_t spreadCalls = 4;
// The same file that package() writes as pkg/zov.inf on drive C; the two paths must change
// together.
const char16_t *const infPath = u"C:\\pkg\\zov.inf";

// What an operation answered: success, and whether it asked for a restart.
struct Answer {
    bool success = false;
    // Acted on only together with success: runThrough makes no restart for a failed operation.
    bool restart = false;
};

// One install operation as the framework's own tests set it up: what the machine holds before, and
// the operation.
struct Operation {
    const char *name;
    // Runs on a new scene for the clean run and for each fault, before the hook is set, so its own
    // calls are neither recorded nor struck.
    std::function<void(const InstallScene &)> prepare;
    // Takes no scene, so whatever it needs has to be on the simulated machine or captured by the
    // time it runs.
    std::function<Answer()> run;
};

// ---- The machine: files, registry and service states, compared whole ----

std::string contentOf(const std::filesystem::path &path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty text,
    // which machineOf relies on when there is no hive file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Machine {
    std::map<std::string, std::string> files;    // below the drive root, by path; the registry's own files apart
    std::map<std::string, std::string> registry; // every key of the local machine, by lower-case path: its values
    std::map<std::string, std::uint32_t> states; // every service's run state

    // A new member joins this comparison by itself, but same() needs a line for it too, or it
    // would report a failure without naming the difference.
    bool operator==(const Machine &) const = default;
};

std::string lower(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for bytes above 127.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every key path below the path, volatile keys too.
void walkKeys(const std::u16string &path, std::vector<std::u16string> &keys)
{
    // Each level of the recursion has its own child buffer, so the walk below one key does not
    // disturb the enumeration of its siblings.
    std::u16string child;
    for (std::uint32_t index = 0; registry::enumKey(machine, path, index, child) == registry::Success; ++index) {
        // Under the empty path no backslash is put in front: the root gives "System", and the next
        // level "System\Select", for example. A parent is added before its children.
        const std::u16string below = path.empty() ? child : path + u"\\" + child;
        keys.push_back(below);
        walkKeys(below, keys);
    }
}

Machine machineOf(const InstallScene &scene)
{
    Machine state;
    const std::filesystem::path root = scene.driveRoot();
    // Covers only the opening of the root: a folder that cannot be opened gives an empty listing
    // instead of an exception.
    std::error_code ignored;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        // The stored registry is compared key by key below, not as file bytes. Folders are stepped
        // into but not recorded themselves.
        if (entry.is_regular_file() && !relative.starts_with("registry/"))
            state.files[relative] = contentOf(entry.path());
    }
    // The stored values by lower-case key path, looked up when the live keys are walked.
    std::map<std::string, std::string> values;
    // With exceptions turned off, an absent or malformed hive file gives a discarded value, which
    // is_object() rejects; the map of values then stays empty.
    const nlohmann::json hive =
        nlohmann::json::parse(contentOf(root / "registry" / "HKEY_LOCAL_MACHINE.json"), nullptr, false);
    // The check for "keys" must come first, since operator[] on a const JSON object is undefined
    // for a key it does not hold.
    if (hive.is_object() && hive.contains("keys"))
        for (const nlohmann::json &key : hive["keys"])
            values[lower(key["path"].get<std::string>())] = key["values"].dump();
    std::vector<std::u16string> keys;
    walkKeys(u"", keys);
    // The live walk decides which keys exist, and the file only supplies their values. A path that
    // is in the file but not found by the walk is not recorded.
    for (const std::u16string &key : keys) {
        // Registry key names do not depend on case, so both sides are lowered: "Software\Zov" in
        // one and "SOFTWARE\Zov" in the other meet as one key.
        const std::string path = lower(narrow(key));
        const auto stored = values.find(path);
        // A live key that the file lacks is marked with this word, so its presence is compared but
        // not its values.
        state.registry[path] = stored != values.end() ? stored->second : "volatile";
    }
    std::u16string service;
    for (std::uint32_t index = 0;
         registry::enumKey(machine, u"System\\CurrentControlSet\\Services", index, service) == registry::Success;
         ++index) {
        // The starting value never reaches the result by itself: a key under Services for which
        // the state query fails is left out of the map.
        services::State run = services::Stopped;
        if (services::queryState(service, run) == services::Success)
            state.states[narrow(service)] = run;
    }
    return state;
}

::testing::AssertionResult same(const Machine &actual, const Machine &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure() << "the machine is not as a clean run leaves it:";
    // Generic because the maps differ in value type, text for files and keys and a number for
    // services. The first pass finds entries that are missing or differ, the second those that
    // only the actual machine has.
    auto differences = [&](const char *what, const auto &got, const auto &wanted) {
        for (const auto &[key, value] : wanted)
            if (!got.contains(key) || got.at(key) != value)
                result << "\n  " << what << " " << key << (got.contains(key) ? " differs" : " is missing");
        for (const auto &[key, value] : got)
            if (!wanted.contains(key))
                result << "\n  " << what << " " << key << " is left over";
    };
    differences("file", actual.files, expected.files);
    differences("key", actual.registry, expected.registry);
    differences("service", actual.states, expected.states);
    return result;
}

// ---- The faults: each kind that a call can take ----

enum class Kind { Error, InUse, LockHeld, ProtectedKey, NeverCompletes };

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Error:
        return "an error";
    case Kind::InUse:
        return "the file in use";
    case Kind::LockHeld:
        return "the database lock held by another installer";
    case Kind::ProtectedKey:
        return "a protected key";
    // Stands for NeverCompletes, and would also name any kind added without a case of its own.
    default:
        return "a start or stop that never completes";
    }
}

// One call as the hook saw it. The subject is what strike() acts on, so by call it is used as a
// file path, a service name or a key path below the local machine.
struct Call {
    std::string name;
    std::string subject;
};

// An error fits any call, and some calls get a second kind that works through the state of the
// machine. A "files.copy" is thus swept twice, once failing outright and once on a file in use. A
// kind added here needs a branch in strike() that can use the subject of that call.
std::vector<Kind> kindsOf(const Call &call)
{
    if (call.name == "files.copy" || call.name == "files.delete" || call.name == "files.move")
        return {Kind::Error, Kind::InUse};
    if (call.name == "services.lock")
        return {Kind::Error, Kind::LockHeld};
    if (call.name == "registry.deleteKey" || call.name == "registry.deleteTree")
        return {Kind::Error, Kind::ProtectedKey};
    if (call.name == "services.start" || call.name == "services.control")
        return {Kind::Error, Kind::NeverCompletes};
    return {Kind::Error};
}

// A system error of the call's family that no caller takes for success or for a retry.
std::uint32_t errorOf(const std::string &name)
{
    if (name.starts_with("files."))
        return 112; // the disk is full
    // Pending operations are kept in the registry, under the key that prepare() creates, so they
    // fail with a registry error as well.
    if (name.starts_with("registry.") || name.starts_with("pending."))
        return registry::RegistryIoFailed;
    return 1117; // an I/O device error
}

// Makes the machine as the kind says for the call, or gives the error that the call answers.
std::optional<std::uint32_t> strike(Kind kind, const Call &call)
{
    // An error returned here becomes the call's answer. With no value the call goes on as usual
    // and meets the changed machine, so the failure, if there is one, comes from the simulated
    // system's own rules.
    switch (kind) {
    case Kind::Error:
        return errorOf(call.name);
    case Kind::InUse:
        files::control::markInUse(call.subject);
        return std::nullopt;
    case Kind::LockHeld:
        // Held past the end of the operation if need be; runWithFault lets it go before the second
        // run.
        services::control::holdLock(1000);
        return std::nullopt;
    case Kind::ProtectedKey:
        registry::control::protectKey(machine, wide(call.subject), false);
        return std::nullopt;
    case Kind::NeverCompletes:
        // Start and control calls share this kind, so the call's name decides which of the two
        // transitions hangs.
        if (call.name == "services.start")
            services::control::hangStart(wide(call.subject));
        else
            services::control::hangStop(wide(call.subject));
        return std::nullopt;
    }
    // Reached only by a value that is none of the enumerators; a new kind without a case would end
    // here and strike nothing.
    return std::nullopt;
}

// ---- The operations ----

std::string header(const std::string &version = "")
{
    // The version text lands inside [Version], so it must be whole lines ending in CRLF. Directory
    // 11 is the system folder, where package() puts the old files.
    return "[Version]\r\nSignature = \"$Windows NT$\"\r\n" + version + "[DestinationDirs]\r\nDefaultDestDir = 11\r\n";
}

// The GUID has to equal the one that the operations below register with addDeviceClass.
const std::string systemClass = "Class = System\r\nClassGUID = {4d36e97d-e325-11ce-bfc1-08002be10318}\r\n";
// Starts with directives and no section name, so it must directly follow a "[Zov.Install]" line.
// The rename line gives the new name first: old.dll becomes new.dll.
const std::string fileLists = "CopyFiles = Zov.Copy\r\nDelFiles = Zov.Del\r\nRenFiles = Zov.Ren\r\n"
                              "[Zov.Copy]\r\nzov.sys\r\nzov.dll\r\n[Zov.Del]\r\ngone.dll\r\n"
                              "[Zov.Ren]\r\nnew.dll, old.dll\r\n";
// Directory 12 is the drivers folder below the system folder, so this gives the same driver path
// as the service operations use.
const std::string serviceSection = "[Zov.Service]\r\nDisplayName = \"Zov\"\r\nServiceType = 1\r\nStartType = 3\r\n"
                                   "ServiceBinary = %12%\\zov.sys\r\n";

// The package C:\pkg with the INF and the files it copies, and what the system folder holds.
void package(const InstallScene &scene, const std::string &inf)
{
    // The old and the new zov.sys differ in content, so a copy that did not happen shows in the
    // comparison. The library has no old copy, while gone.dll and old.dll are there for the
    // deletion and the rename.
    scene.writeOnDriveC("pkg/zov.inf", inf);
    scene.writeOnDriveC("pkg/zov.sys", "new driver");
    scene.writeOnDriveC("pkg/zov.dll", "new library");
    scene.writeOnDriveC("Windows/system32/zov.sys", "old driver");
    scene.writeOnDriveC("Windows/system32/gone.dll", "gone");
    scene.writeOnDriveC("Windows/system32/old.dll", "old");
}

Answer installInf()
{
    CInf inf(infPath);
    int reboot = 0;
    // Only the exact answer 1 counts as success, here and in the helpers that follow.
    const int installed = inf.Install(&reboot);
    return {installed == 1, reboot == 1};
}

Answer installSection()
{
    CInf inf(infPath);
    int reboot = 0;
    const int installed = inf.InstallSection(u"Zov.Install", &reboot, 0);
    return {installed == 1, reboot == 1};
}

Answer answer(int result)
{
    // The service operations report no restart, so runThrough never makes one for them.
    return {result == 1, false};
}

void createService(bool running)
{
    services::ServiceConfig config;
    config.name = u"zovsvc";
    config.displayName = u"Zov";
    config.imagePath = u"C:\\Windows\\system32\\drivers\\zov.sys";
    config.type = 1;
    // A failed ASSERT leaves only this helper, which must return void for it to compile; the
    // caller goes on.
    ASSERT_EQ(services::createService(config), services::Success);
    // An event log key for the service beside its own key, so the comparison also shows what an
    // operation does to it.
    ASSERT_EQ(registry::createKey(machine, u"System\\CurrentControlSet\\Services\\EventLog\\System\\zovsvc", false),
              registry::Success);
    if (running)
        services::control::setState(u"zovsvc", services::Running);
}

std::string driverInfName()
{
    // The same name at each call within a process, so the file beside the library, the one in the
    // scene and the name given to the driver installer agree.
    return "sweep-" + std::to_string(getpid()) + ".inf";
}

const std::string driverInf = "[Version]\r\nSignature = $Windows NT$\r\nCatalogFile.ntamd64 = zov.cat\r\n"
                              "[Manufacturer]\r\nZov = Zov.Models, NTamd64\r\n"
                              "[Zov.Models.NTamd64]\r\n\"Zov Adapter\" = Zov.Install, PCI\\VEN_ABCD&DEV_1234\r\n"
                              "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\n[Zov.Copy]\r\nzov.sys\r\n";

// The driver's INF beside the library, where the driver installer reads it (one name per process,
// as tests run side by side), while the object lives.
class DriverInfBesideLibrary {
public:
    DriverInfBesideLibrary()
    {
        char16_t folder[4096] = {};
        moduleDirectory(folder, 4096);
        path_ = std::filesystem::path(narrow(folder)) / driverInfName();
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before an operation reads it.
        std::ofstream(path_, std::ios::binary) << driverInf;
    }
    ~DriverInfBesideLibrary() { std::filesystem::remove(path_); }

private:
    std::filesystem::path path_;
};

// The driver package in the current folder and the device it is for.
void driverPackage(const InstallScene &scene)
{
    scene.write(driverInfName(), driverInf);
    scene.write("zov.sys", "driver");
    scene.write("zov.cat", "catalog");
    devices::control::addDevice(u"PCI\\VEN_ABCD&DEV_1234\\3&0", {u"PCI\\VEN_ABCD&DEV_1234"});
}

Answer updateDriver()
{
    CWin2000PnPDriver driver(wide(driverInfName()).c_str(), true);
    driver.AddHardwareId(u"PCI\\VEN_ABCD&DEV_1234");
    const int code = driver.InstallDriver();
    // Any code other than Installed counts as a failure. The restart is asked for after
    // InstallDriver has run.
    return {code == CWin2000PnPDriver::Installed, driver.IsRebootNeeded() == 1};
}

void inUse(const std::vector<std::string> &names)
{
    for (const std::string &name : names)
        files::control::markInUse("C:\\Windows\\system32\\" + name);
}

const std::vector<Operation> &operations()
{
    // Built at the first call, after the INF strings above are initialised. The lambdas capture
    // nothing, so no state passes from run to run through the list.
    static const std::vector<Operation> list = {
        {"file lists", [](const InstallScene &scene) { package(scene, header() + "[Zov.Install]\r\n" + fileLists); },
         installInf},
        {"file lists over files in use, done at the restart",
         [](const InstallScene &scene) {
             package(scene, header() + "[Zov.Install]\r\n" + fileLists);
             // Covers a copy, a deletion and a rename, while zov.dll stays free. The reference is
             // taken after the restart, so a faulted run is also judged once its deferred work is
             // done.
             inUse({"zov.sys", "gone.dll", "old.dll"});
         },
         installInf},
        {"a deletion flagged for the restart",
         [](const InstallScene &scene) {
             package(scene, header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\nDelFiles = Zov.Del\r\n"
                                       "[Zov.Copy]\r\nzov.dll\r\n[Zov.Del]\r\nold.dll,,,1\r\n");
         },
         installInf},
        {"registry parts",
         [](const InstallScene &scene) {
             package(scene, header() + "[Zov.Install]\r\nCopyFiles = Zov.Copy\r\nDelReg = Zov.DelReg\r\n"
                                       "AddReg = Zov.Reg\r\n[Zov.Copy]\r\nzov.sys\r\n"
                                       "[Zov.DelReg]\r\nHKLM, Software\\Old\r\n"
                                       "[Zov.Reg]\r\nHKLM, Software\\Zov, Name,, \"Zov\"\r\n"
                                       "HKLM, Software\\Zov, Level, 0x10001, 3\r\n");
             // The subkey makes the deletion of Software\Old a matter of removing a tree rather
             // than a single empty key.
             registry::createKey(machine, u"Software\\Old\\Deep", false);
         },
         installInf},
        {"services",
         [](const InstallScene &scene) {
             package(scene, header() + "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n"
                                       "DelService = oldsvc\r\n" +
                                serviceSection);
             services::ServiceConfig old;
             old.name = u"oldsvc";
             old.imagePath = u"old.sys";
             services::createService(old);
         },
         installInf},
        {"a legacy device",
         [](const InstallScene &scene) {
             package(scene, header(systemClass) + "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n" +
                                serviceSection);
             devices::control::addDeviceClass(u"{4d36e97d-e325-11ce-bfc1-08002be10318}", u"System");
         },
         installInf},
        {"software settings",
         [](const InstallScene &scene) {
             package(scene, header() + "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n" +
                                serviceSection +
                                "[Zov.SoftwareSettings]\r\nAddReg = Zov.Soft\r\n"
                                "[Zov.Soft]\r\nHKR, Parameters, Level, 0x10001, 3\r\n");
         },
         installInf},
        {"a whole section",
         [](const InstallScene &scene) {
             package(scene, header(systemClass) + "[Zov.Install]\r\n" + fileLists +
                                "[Zov.Install.Services]\r\nAddService = zovsvc,, Zov.Service\r\n" + serviceSection +
                                "[Zov.Install.SoftwareSettings]\r\nAddReg = Zov.Soft\r\n"
                                "[Zov.Soft]\r\nHKR, Parameters, Level, 0x10001, 3\r\n");
             // Only the driver is in use, so one run mixes a file that is held with others that
             // are free.
             inUse({"zov.sys"});
             devices::control::addDeviceClass(u"{4d36e97d-e325-11ce-bfc1-08002be10318}", u"System");
         },
         installSection},
        {"service creation", [](const InstallScene &) {},
         [] {
             CServiceControl service(u"zovsvc");
             return answer(service.Create(u"Zov", u"C:\\Windows\\system32\\drivers\\zov.sys", 1, 3, u"", u""));
         }},
        {"service start", [](const InstallScene &) { createService(false); },
         [] { return answer(CServiceControl(u"zovsvc").Start()); }},
        {"service stop", [](const InstallScene &) { createService(true); },
         [] { return answer(CServiceControl(u"zovsvc").Stop()); }},
        {"service deletion", [](const InstallScene &) { createService(false); },
         [] { return answer(CServiceControl(u"zovsvc").Delete(false)); }},
        {"deletion of a running service", [](const InstallScene &) { createService(true); },
         [] { return answer(CServiceControl(u"zovsvc").Delete(true)); }},
        {"start type of a service marked for deletion",
         [](const InstallScene &) {
             createService(false);
             // Sets the mark directly in the registry, without a deletion call. The clean run is
             // still expected to answer success.
             registry::setValue(machine, u"System\\CurrentControlSet\\Services\\zovsvc", u"DeleteFlag",
                                registry::dwordValue(1));
         },
         [] { return answer(CServiceControl(u"zovsvc").SetStartType(2)); }},
        {"driver update", driverPackage, updateDriver},
    };
    return list;
}

// ---- The sweep ----

// Runs the operation with the hook on its stand-in calls, then carries it through the restart it
// asks for; whether it succeeded.
bool runThrough(const Operation &operation, faults::control::CallHook hook = {})
{
    // The hook is in place just for the operation and is cleared before the restart, so the
    // restart and the later reading of the machine are not counted as calls.
    faults::control::onStandInCall(std::move(hook));
    const Answer answer = operation.run();
    faults::control::onStandInCall({});
    // The restart happens before the caller compares machines, so files put off until then are in
    // their final place.
    if (answer.success && answer.restart)
        files::control::restart();
    return answer.success;
}

struct CleanRun {
    Machine machine;
    // In the order they were made. An index into this list picks the call to strike, which works
    // because a faulted run starts from the same preparation and so repeats the sequence up to
    // that call.
    std::vector<Call> calls;
};

// A system has the key of its deferred operations, whether any wait or not.
void prepare(const InstallScene &scene, const Operation &operation)
{
    // Made for clean and faulted runs alike, so the key cannot show up as a difference between
    // them.
    registry::createKey(machine, u"System\\CurrentControlSet\\Control\\Session Manager", false);
    operation.prepare(scene);
}

CleanRun cleanRun(const Operation &operation)
{
    InstallScene scene;
    prepare(scene, operation);
    CleanRun clean;
    const bool success = runThrough(operation, [&](std::string_view name, std::string_view subject) {
        // Copied into strings, since the views need not outlive the call.
        clean.calls.push_back({std::string(name), std::string(subject)});
        return std::nullopt;
    });
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(success) << "the clean run of " << operation.name;
    clean.machine = machineOf(scene);
    return clean;
}

// One fault at the call, then a second run without it: each success leaves the machine as the
// clean run does.
void runWithFault(const Operation &operation, const CleanRun &clean, std::size_t index, Kind kind)
{
    InstallScene scene;
    prepare(scene, operation);
    std::size_t calls = 0;
    const bool first =
        runThrough(operation, [&](std::string_view name, std::string_view subject) -> std::optional<std::uint32_t> {
            // Counts from zero and strikes once: for index 2 the calls counted 0 and 1 pass, the
            // third is struck, and later ones pass because the count has moved on.
            if (calls++ != index)
                return std::nullopt;
            return strike(kind, Call{std::string(name), std::string(subject)});
        });
    // Another installer lets the lock go; a protected key stays so, a file in use stays so until the
    // restart, a hung service stays pending.
    services::control::holdLock(0);
    // A failed first run may leave the machine in any state. The check has to come before the
    // second run, which changes the same scene.
    if (first)
        EXPECT_TRUE(same(machineOf(scene), clean.machine)) << "the run with the fault answered success";
    // Starts from whatever the first run left, with no hook. It may fail too, for instance on a
    // key that is still protected.
    if (runThrough(operation))
        EXPECT_TRUE(same(machineOf(scene), clean.machine)) << "the second run answered success";
}

TEST(InstallFaultSweep, EverySuccessLeavesTheMachineAsACleanRunDoes)
{
    // Lives for the whole sweep, since the driver update reads the file in the clean run and again
    // in each faulted one.
    const DriverInfBesideLibrary besideLibrary;
    Common::RecordingClock clock;
    std::size_t runs = 0;
    for (const Operation &operation : operations()) {
        SCOPED_TRACE(operation.name);
        const CleanRun clean = cleanRun(operation);
        // Without recorded calls the loop below would do nothing and the test would pass without
        // checking a fault.
        ASSERT_FALSE(clean.calls.empty());
        for (const std::size_t index : sweep::indexesToSweep(clean.calls.size(), spreadCalls)) {
            const Call &call = clean.calls[index];
            for (const Kind kind : kindsOf(call)) {
                SCOPED_TRACE(std::to_string(index) + ": " + call.name + " " + call.subject + ", " + kindName(kind));
                runWithFault(operation, clean, index, kind);
                // Counts faults, each of which stands for two runs of the operation: the struck
                // one and the one after it.
                ++runs;
            }
        }
    }
    std::cout << runs << " runs with one fault\n";
}

} // namespace
