/*
 * Plays the host of a component built as a shared library, so that tests can drive it against a
 * simulated fleet of controllers. The fleet, the firmware image and the command line are put in
 * place first; loading then opens the library, resolves its entry points and attaches it. Tests
 * call those entry points directly or through the property helpers, and read the outcome from the
 * logs and the recorded sleeps. The library may stay resident between cases, so a repeated load
 * restarts it and teardown clears what it remembers.
 */
#include "ComponentHost.h"

#include "foundation/Utf.h"
#include "platform/process/ProcessControl.h"
#include "tests/support/EngineLogLines.h"
#include "tests/support/source/SourceFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <dlfcn.h>

namespace componenttest {

namespace {

template <class Function>
Function exported(void *library, const char *name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

// A file that cannot be opened reads as an empty string, so callers get no error from here.
std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The component lives until its process ends, as a host loads it once; each case is a host of its
// own, so a later case of the process detaches and attaches it again: a new session, as the first
// load of a process has.
void startLoadedComponentAfresh(DllMainFunction dllMain)
{
    // The entry point expects its module's base address, which dladdr finds from the address of
    // the function itself.
    Dl_info module{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(dllMain), &module), 0);
    dllMain(module.dli_fbase, COMPONENT_PROCESS_DETACH, nullptr);
    dllMain(module.dli_fbase, COMPONENT_PROCESS_ATTACH, nullptr);
}

} // namespace

std::string narrow(const char16_t *text)
{
    return util::u16tou8(text, '?');
}

// Builds one controller per element and pastes the element unchanged between the brackets of
// "seps", so it may be empty or hold several comma-separated objects. Index 1 gives ctl1 on bus 4,
// slot 2, serial SIMCTL001.
std::string fleetWithProcessors(const std::vector<std::string> &processors)
{
    std::string controllers;
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const std::string number = std::to_string(i);
        controllers +=
            std::string(i == 0 ? "" : ",") + R"({"name": "ctl)" + number + R"(", "board": "KOLVISH", "pci": {"bus": )" +
            std::to_string(3 + i) + R"(, "device": 0, "function": 0}, "slot": )" + std::to_string(1 + i) +
            R"(, "serialNumber": "SIMCTL00)" + number + R"(", "firmwareRevision": "2.50", "seps": [)" + processors[i] +
            "]}";
    }
    return R"({"controllers": [)" + controllers + "]}";
}

// An empty revision stands for a controller without a processor: {"2.10", ""} gives one processor
// at 2.10 on ctl0 and an empty "seps" on ctl1.
std::string fleetOfControllers(const std::vector<std::string> &revisions)
{
    std::vector<std::string> processors;
    for (const std::string &revision : revisions)
        processors.push_back(revision.empty() ? ""
                                              : R"({"number": 1, "productId": "Qev26", "firmwareRevision": ")" +
                                                    revision + R"("})");
    return fleetWithProcessors(processors);
}

// In SCSI terms, WRITE BUFFER (0x3B) to this device ends in CHECK CONDITION with sense 5/24/00,
// illegal request: invalid field in CDB.
void refuseEveryDownload(const std::string &sep)
{
    OstrelSim::Fault refused;
    refused.match.device = sep;
    refused.match.code = 0x3B;
    refused.scsiStatus = 2;
    refused.sense = {5, 0x24, 0};
    refused.times = OstrelSim::kAlways;
    OstrelSim::injectFault(refused);
}

ComponentHost::ComponentHost() : folder_(testsupport::ScratchFolder::Current::Enter)
{
    OstrelSim::reset();
    unsetenv("SYSTEMDRIVE");
    const std::string package = testsupport::sourceFolder() + "/tools/package/";
    for (const char *file : {"zvQev26.xml", "install.xml"})
        folder_.write(file, readFile(package + file));
    // Nothing really waits here: the request is only recorded and passed to the hook. The hook is
    // copied under the lock but called outside it, so it can itself use onSleep or sleeps, which
    // take the same lock.
    kernel::control::setSleeper([this](std::chrono::milliseconds wait) {
        std::function<void(std::chrono::milliseconds)> hook;
        {
            std::lock_guard lock(guard_);
            sleeps_.push_back(wait);
            hook = hook_;
        }
        if (hook)
            hook(wait);
    });
}

// The component stays loaded: its unload hook runs at process end, as a host's would at exit, and
// the next case of the process starts it afresh.
ComponentHost::~ComponentHost()
{
    // The sleeper captures this object, so it has to be removed before the members go, but only
    // after the component has run for the last time.
    if (library_ != nullptr)
        forgetTheDevices();
    kernel::control::setSleeper({});
}

// The component's device tree outlives the case: its devices would be matched with the next
// case's by identity and keep handles that name nothing in the next fleet. A discovery of an empty
// machine, logged apart from the case's log, drops them.
void ComponentHost::forgetTheDevices()
{
    // The case's hook is dropped first so that the cleaning session cannot call it.
    onSleep({});
    OstrelSim::reset();
    files::control::TemporaryDriveRoot apart;
    writeImage("2.14");
    // "{}" is needed here, as an empty string would select the default fleet.
    loadFleet("{}");
    kernel::control::setCommandLine(u"C:\\tools\\host.exe /irom.srec /tQev26 /v2.14");
    testing::internal::CaptureStdout();
    startLoadedComponentAfresh(dllMain);
    installStatus();
    testing::internal::GetCapturedStdout();
}

// An empty string selects the simulator's default fleet; other text goes through a file in the
// scratch folder.
void ComponentHost::loadFleet(const std::string &json)
{
    if (json.empty()) {
        OstrelSim::useDefaultFleet();
        return;
    }
    const std::filesystem::path path = folder_.write("fleet.json", json);
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path.string());
    ASSERT_TRUE(loaded.ok) << loaded.message;
}

void ComponentHost::writeImage(const std::string &revision)
{
    const std::vector<uint8_t> image = OstrelSim::firmwareImage(revision, OstrelSim::ImageFormat::SRecord);
    folder_.write("rom.srec", std::string(image.begin(), image.end()));
}

void ComponentHost::load(const std::u16string &commandLine)
{
    kernel::control::setCommandLine(commandLine);
    // RTLD_NOLOAD yields a handle only if the library is already resident, and that handle counts
    // as a reference of its own. In that case the dlopen below runs no initialisers, so the
    // component must be restarted by hand.
    void *earlier = dlopen(KIVA_COMPONENT_PATH, RTLD_NOW | RTLD_NOLOAD);
    testing::internal::CaptureStdout();
    library_ = dlopen(KIVA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    // The capture ends before the assertion, which would otherwise return with stdout still
    // redirected.
    testing::internal::GetCapturedStdout();
    ASSERT_NE(library_, nullptr) << dlerror();
    dllMain = exported<DllMainFunction>(library_, "DllMain");
    getInterfaceVersion = exported<GetInterfaceVersionFunction>(library_, "GetInterfaceVersion");
    getProperty = exported<GetPropertyFunction>(library_, "GetProperty");
    install = exported<InstallFunction>(library_, "Install");
    wrapUp = exported<WrapUpFunction>(library_, "WrapUp");
    ASSERT_TRUE(dllMain && getInterfaceVersion && getProperty && install && wrapUp);
    if (earlier == nullptr)
        return;
    // Gives back the extra reference; library_ still holds its own, so the component stays loaded.
    dlclose(earlier);
    testing::internal::CaptureStdout();
    startLoadedComponentAfresh(dllMain);
    testing::internal::GetCapturedStdout();
}

void ComponentHost::unload()
{
    ASSERT_NE(library_, nullptr);
    testing::internal::CaptureStdout();
    const int closed = dlclose(library_);
    testing::internal::GetCapturedStdout();
    // The fields are cleared before the result is checked, so even a failed close leaves no stale
    // entry points, and the destructor skips its cleaning session.
    library_ = nullptr;
    dllMain = nullptr;
    getInterfaceVersion = nullptr;
    getProperty = nullptr;
    install = nullptr;
    wrapUp = nullptr;
    ASSERT_EQ(closed, 0) << dlerror();
}

// The image revision and the /v argument must stay the same.
void ComponentHost::loadForUpdate()
{
    writeImage("2.14");
    load(u"C:\\tools\\host.exe /irom.srec /tQev26 /v2.14");
}

void ComponentHost::onSleep(std::function<void(std::chrono::milliseconds)> hook)
{
    std::lock_guard lock(guard_);
    hook_ = std::move(hook);
}

std::vector<std::chrono::milliseconds> ComponentHost::sleeps() const
{
    std::lock_guard lock(guard_);
    return sleeps_;
}

ComponentHost::Status ComponentHost::installStatus()
{
    struct {
        std::int32_t status;
        char16_t text[1024];
    } record{};
    // 4 bytes of status plus 1024 two-byte characters, without padding.
    static_assert(sizeof record == 2052);
    Status answer{};
    answer.answer = getProperty(COMPONENT_PROPERTY_INSTALL_STATUS, &record, sizeof record, u"en");
    answer.status = record.status;
    answer.text = narrow(record.text);
    return answer;
}

std::string ComponentHost::textProperty(std::int32_t id, std::int32_t characters)
{
    // The component is told of one character fewer than the buffer holds, so the last terminator
    // is outside its range. With 4 characters, an answer of "ab" written without a terminator
    // reads back as "ab##".
    std::vector<char16_t> buffer(static_cast<std::size_t>(characters) + 1, u'#');
    buffer.back() = u'\0';
    if (getProperty(id, buffer.data(), characters, u"en") == 0)
        return "(0)";
    return narrow(buffer.data());
}

std::vector<std::string> ComponentHost::logLines() const
{
    return testsupport::engineLogLines(drives_.path());
}

std::vector<std::string> ComponentHost::sessionLogLines() const
{
    std::istringstream log(readFile(drives_.path() + "/C/zovsystem/log/zovsetup.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

// Matches a whole line, not a part of one.
bool ComponentHost::logged(const std::string &line) const
{
    const std::vector<std::string> lines = logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace componenttest
