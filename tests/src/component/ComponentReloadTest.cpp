#include "ComponentHost.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace {

using componenttest::ComponentHost;

constexpr std::int32_t installedOlder = 2;
const std::u16string updateLine = u"C:\\tools\\host.exe /irom.srec /tQev26 /v2.14";
const char *const defaultProcessors[] = {"ctl0/enc0/sep0", "ctl0/enc1/sep0"};

// The process's open descriptors and threads.
struct Footprint {
    std::size_t descriptors;
    std::size_t threads;
};

std::size_t entriesOf(const char *folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

Footprint footprint()
{
    return {entriesOf("/proc/self/fd"), entriesOf("/proc/self/task")};
}

bool within(const Footprint &footprint, const Footprint &limit)
{
    return footprint.descriptors <= limit.descriptors && footprint.threads <= limit.threads;
}

// The library's threads are detached: one that has said it ended may still be leaving. Counted
// again, for at most a few seconds, until the process is within the limit.
Footprint footprintWithin(const Footprint &limit)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Footprint now = footprint();
    while (!within(now, limit) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = footprint();
    }
    return now;
}

// The session's, the engine's and the debug log that the process holds open.
std::vector<std::string> openLogs()
{
    std::vector<std::string> logs;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).filename().string();
        for (const char *log : {"zovsetup.log", "Qev-Z7100.log", "kivalog.txt"})
            if (target == log)
                logs.push_back(target);
    }
    return logs;
}

// The debug log's place in the current folder: a file the engine may write, or a folder it cannot.
void letTheDebugLogBeWritten(bool writable)
{
    std::filesystem::remove_all("kivalog.txt");
    if (!writable)
        std::filesystem::create_directory("kivalog.txt");
}

std::size_t countOf(const std::string &text, const std::string &part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

// How many times the engine log has noted a debug log that could not be written.
std::size_t debugLogNotes(const ComponentHost &host)
{
    std::size_t noted = 0;
    for (const std::string &line : host.logLines())
        noted += countOf(line, "The debug log kivalog.txt cannot be written");
    return noted;
}

void PrintTo(const Footprint &footprint, std::ostream *out)
{
    *out << footprint.descriptors << " descriptors, " << footprint.threads << " threads";
}

// A few in the test command; KIVA_LOAD_CYCLES asks for more by hand.
int loadCycles()
{
    const char *asked = std::getenv("KIVA_LOAD_CYCLES");
    const int cycles = asked != nullptr ? std::atoi(asked) : 0;
    return cycles > 0 ? cycles : 4;
}

// The component's code library kept mapped from now on, as the loader keeps a library that carries
// unique symbols (a g++ build's inline statics) after its last unload.
class CodeLibraryKept {
public:
    CodeLibraryKept() : library_(dlopen("libkiva_component_core.so", RTLD_NOW | RTLD_NOLOAD)) {}
    ~CodeLibraryKept()
    {
        if (library_ != nullptr)
            dlclose(library_);
    }
    CodeLibraryKept(const CodeLibraryKept &) = delete;
    CodeLibraryKept &operator=(const CodeLibraryKept &) = delete;
    bool kept() const { return library_ != nullptr; }

private:
    void *library_;
};

// Earlier cases of the process, and each part of this one, leave the component loaded: those loads
// are given back, so that each unload that follows is the component's last, as a host's is. The caller
// keeps the code library mapped meanwhile where it was, so that what their sessions made stays theirs.
void unloadWhatEarlierCasesLeft()
{
    while (void *library = dlopen(KIVA_COMPONENT_PATH, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(library);
        dlclose(library);
    }
}

// The host's first questions and its install, as a fresh process of the default fleet gets them
// answered: an older version installed, then both processors flashed.
void installAsAFreshProcessWould(ComponentHost &host)
{
    const ComponentHost::Status status = host.installStatus();
    EXPECT_EQ(status.answer, 1);
    EXPECT_EQ(status.status, installedOlder) << status.text;
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION), "2.10");
    std::array<char16_t, 64> message{};
    EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 1);
    for (const char *sep : defaultProcessors)
        EXPECT_EQ(OstrelSim::sepState(sep)->firmwareRevision, "2.14") << sep;
    EXPECT_EQ(host.wrapUp(), 1);
}

// The session log's target line of the last session.
std::string lastTargetLine(const ComponentHost &host)
{
    std::string found;
    for (const std::string &line : host.sessionLogLines())
        if (line.starts_with("Target"))
            found = line;
    return found;
}

} // namespace

// A host that installs one package after another loads the component, uses it and unloads it, all
// in one process. Each load is a new session: it answers as the first load of a fresh process does,
// whether or not the loader unmapped the component's code library in between, and each unload gives
// back the descriptors and threads of its session, its logs among them, leaving the process as it
// was before the first load. A debug log that cannot be written is noted once in every session's engine
// log, never on standard error.
TEST(ComponentReload, EachLoadAnswersAsAFreshProcessAndItsUnloadGivesBackWhatItTook)
{
    const CodeLibraryKept codeOfEarlierCases;
    // A runtime that starts a helper thread of its own with the process's first thread (the thread
    // sanitizer's) has it before the count, also where this case is the first of its process.
    std::thread([] {}).join();
    for (const bool keepCode : {true, false}) {
        SCOPED_TRACE(keepCode ? "the code library stays mapped" : "the loader may unmap the code library");
        unloadWhatEarlierCasesLeft();
        ComponentHost host;
        host.loadFleet("");
        host.writeImage("2.14");
        const std::string untouched = host.folder() + "/untouched-state.json";
        ASSERT_TRUE(OstrelSim::saveFleetState(untouched).ok);
        std::optional<CodeLibraryKept> code;
        const Footprint beforeFirstLoad = footprint();
        for (int cycle = 1; cycle <= loadCycles(); ++cycle) {
            SCOPED_TRACE("load " + std::to_string(cycle));
            // Every other session finds a folder where its debug log would be.
            const bool debugLogWritable = cycle % 2 == 1;
            letTheDebugLogBeWritten(debugLogWritable);
            const std::size_t notedBefore = debugLogNotes(host);
            testing::internal::CaptureStderr();
            host.load(updateLine);
            if (keepCode && !code) {
                code.emplace();
                ASSERT_TRUE(code->kept());
            }
            installAsAFreshProcessWould(host);
            EXPECT_EQ(lastTargetLine(host), "Target: \"Qev26\"");
            host.unload();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(countOf(said, "The debug log"), 0u) << said;
            EXPECT_EQ(debugLogNotes(host) - notedBefore, debugLogWritable ? 0u : 1u);
            // The processors run what they ran before the update, for the next load.
            ASSERT_TRUE(OstrelSim::loadFleetState(untouched).ok);
            EXPECT_EQ(openLogs(), std::vector<std::string>{});
            const Footprint now = footprintWithin(beforeFirstLoad);
            EXPECT_TRUE(within(now, beforeFirstLoad)) << testing::PrintToString(now) << " before the first load "
                                                      << testing::PrintToString(beforeFirstLoad);
        }
        code.reset();
        letTheDebugLogBeWritten(true);
        // Left loaded, as the other cases of the process expect it.
        host.load(updateLine);
    }
}

// What an earlier load's options chose (a discovery report, another product) is nothing to a later
// load, which runs with its own.
TEST(ComponentReload, ALoadRunsWithItsOwnOptionsOnly)
{
    ComponentHost host;
    host.loadFleet("");
    host.writeImage("2.14");
    host.load(u"C:\\tools\\host.exe /irom.srec /dreport.xml /tQev22 /v2.14");
    const CodeLibraryKept code;
    ASSERT_TRUE(code.kept());
    EXPECT_EQ(host.installStatus().status, installedOlder);
    std::array<char16_t, 64> message{};
    EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(host.folder() + "/report.xml"));
    host.unload();

    host.load(updateLine);
    installAsAFreshProcessWould(host);
    EXPECT_EQ(lastTargetLine(host), "Target: \"Qev26\"");
}
