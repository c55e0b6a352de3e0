#include "ComponentHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using componenttest::ComponentHost;

constexpr std::int32_t installedOlder = 2;
std::string resumedLine(const std::string &uniqueId)
{
    return "Resumed background activity and hot-plug events on the controller in slot 1 (" + uniqueId +
           "), which an earlier run left paused.";
}

std::string readSource(const std::string &name)
{
    std::ifstream file(std::string(std::getenv("KIVA_SOURCE_DIR")) + "/tests/src/component/sweep/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::filesystem::path recordOf(const ComponentHost &host)
{
    return host.driveRoot() + "/C/zovsystem/log/PausedControllers.txt";
}

std::string readText(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every resume that reaches the controller from now on is refused, after the controller saw it.
void refuseEveryResume()
{
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.controlCode = 0x8001;
    fault.match.code = 0x99;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x2C, 0};
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
}

int install(ComponentHost &host)
{
    std::array<char16_t, 64> message{};
    return host.install(0, nullptr, message.data(), message.size(), u"en");
}

// The position of the first line that begins with the text, from the position on; the end when none.
std::size_t lineAt(const std::vector<std::string> &lines, const std::string &text, std::size_t from = 0)
{
    for (std::size_t at = from; at < lines.size(); ++at) {
        if (lines[at].rfind(text, 0) == 0)
            return at;
    }
    return lines.size();
}

struct Fleet {
    const char *name;
    const char *file; // a file of the sweep's folder; null: the default fleet
    const char *controller; // ctl0's unique id
};
const Fleet fleets[] = {{"single domain", nullptr, "AC:SIMCTL0001"},
                        {"dual domain", "dual-domain-fleet.json", "AC:SIMCTL001"}};

// A controller that refuses every resume is left paused and named in the record; the next run, in
// the same load after WrapUp or in a new load, resumes it before it inspects anything, says so, and
// takes it out of the record.
TEST(PausedControllers, AControllerLeftPausedByRefusedResumesIsResumedFirstByTheNextRun)
{
    for (const Fleet &fleet : fleets) {
        for (const bool newLoad : {false, true}) {
            SCOPED_TRACE(std::string(fleet.name) + (newLoad ? ", a new load" : ", after WrapUp"));
            ComponentHost host;
            host.loadFleet(fleet.file != nullptr ? readSource(fleet.file) : "");
            host.loadForUpdate();
            refuseEveryResume();
            ASSERT_EQ(host.installStatus().status, installedOlder);
            EXPECT_EQ(install(host), 0);
            EXPECT_TRUE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
            EXPECT_EQ(readText(recordOf(host)), fleet.controller + std::string("\n"));

            OstrelSim::clearFaults();
            if (newLoad) {
                host.unload();
                host.loadForUpdate();
            } else {
                host.wrapUp();
            }
            const std::size_t runStart = host.logLines().size();
            host.installStatus();
            EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
            EXPECT_FALSE(std::filesystem::exists(recordOf(host)));
            const std::vector<std::string> lines = host.logLines();
            const std::size_t resumed = lineAt(lines, resumedLine(fleet.controller), runStart);
            EXPECT_LT(resumed, lines.size());
            EXPECT_LT(resumed, lineAt(lines, "Inspecting Controller:", runStart)) << "resumed before anything else";

            // Found resumed, the run after says nothing of it.
            host.wrapUp();
            const std::size_t laterStart = host.logLines().size();
            host.installStatus();
            EXPECT_EQ(lineAt(host.logLines(), resumedLine(fleet.controller), laterStart), host.logLines().size());
        }
    }
}

// A record that cannot be written stops the flash before anything pauses the controller, with a
// line that names the record and why.
TEST(PausedControllers, ARecordThatCannotBeWrittenStopsTheFlashBeforeThePause)
{
    for (const Fleet &fleet : fleets) {
        SCOPED_TRACE(fleet.name);
        ComponentHost host;
        host.loadFleet(fleet.file != nullptr ? readSource(fleet.file) : "");
        host.loadForUpdate();
        std::filesystem::create_directories(recordOf(host));
        ASSERT_EQ(host.installStatus().status, installedOlder);

        EXPECT_EQ(install(host), 0);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 0u);
        EXPECT_TRUE(host.logged("Not continuing with the flash: the record of paused controllers " +
                                recordOf(host).string() + " cannot be written: " + recordOf(host).string() +
                                " is a folder. The controller's background activity is not paused."));
    }
}

} // namespace
