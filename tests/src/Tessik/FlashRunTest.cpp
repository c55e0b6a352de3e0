#include "EngineScene.h"

#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/OperationResultReport.h"

#include "core/OperationReturn.h"
#include "module/DeviceFactory.h"
#include "foundation/RecordingClock.h"
#include "core/Vocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "platform/files/WindowsPath.h"
#include "platform/process/ProcessControl.h"
#include "platform/process/StopRequests.h"
#include "tests/support/source/SourceFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr uint8_t kWriteBuffer = 0x3B;
constexpr uint8_t kPause = 0x98;
constexpr uint8_t kResume = 0x99;

// What reached the controller and its processors: "pause <flag>", "resume <flag>", "wb <device>"
// once per download, and every other request to a processor by its opcode.
std::vector<std::string> trail()
{
    std::vector<std::string> lines;
    std::string lastDownload;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function != OstrelSim::Function::ControlObject)
            continue;
        if (entry.code == OSTREL_CONTROL_BMIC && (entry.opcode == kPause || entry.opcode == kResume)) {
            lines.push_back((entry.opcode == kPause ? "pause " : "resume ") + std::to_string(entry.parameter));
            lastDownload.clear();
        } else if (entry.code != OSTREL_CONTROL_BMIC && entry.opcode == kWriteBuffer) {
            const std::string line = "wb " + entry.device + " mode " + std::to_string(entry.cdb[1]);
            if (line != lastDownload)
                lines.push_back(line);
            lastDownload = line;
        }
    }
    return lines;
}

std::vector<std::string> downloadsIn(const std::vector<std::string> &lines, std::size_t from, std::size_t to)
{
    std::vector<std::string> devices(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                     lines.begin() + static_cast<std::ptrdiff_t>(to));
    std::sort(devices.begin(), devices.end());
    return devices;
}

TEST(FlashRun, FlashesEachProductBehindASingleDomainControllerWithOneOperation)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::controllerFleet(
        R"({"name": "a", "number": 1, "productId": "Qev26", "firmwareRevision": "2.10"},
           {"name": "b", "number": 2, "productId": "Qev26", "firmwareRevision": "2.10"})"));
    TessikFlash &engine = session.startFlash();
    engine.install();

    EXPECT_EQ(engine.getStatus(), STATUS_NOTHING_FAILED);
    EXPECT_EQ(session.revisionOf("a"), "2.14");
    EXPECT_EQ(session.revisionOf("b"), "2.14");
    const std::vector<std::uint8_t> &image = engineState().romImage;
    EXPECT_TRUE(session.logged("Setting PRODUCT_ID to Qev26           "));
    // The full-width address, not a 32-bit cut of it.
    EXPECT_TRUE(session.logged(
        "Setting buffer address to " + std::to_string(reinterpret_cast<std::uintptr_t>(image.data())) + " for " + [&] {
            char pointer[32];
            std::snprintf(pointer, sizeof pointer, "%p", static_cast<const void *>(image.data()));
            return std::string(pointer);
        }()));
    EXPECT_TRUE(session.logged("Setting Buffer size to " + std::to_string(image.size())));
    EXPECT_TRUE(session.logged("The SEP flash operation succeeded."));
    EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
}

TEST(FlashRun, FlashesADualDomainControllerPortByPortWhilePaused)
{
    EngineScene::Session session;
    TessikFlash &engine = session.discoveredFlash(EngineScene::dualDomainFleet());
    OstrelSim::clearRequestLog();
    engine.install();

    EXPECT_EQ(engine.getStatus(), STATUS_NOTHING_FAILED);
    for (const char *sep :
         {"ctl0/sep0", "ctl0/sep1", "ctl0/sep2", "ctl0/sep3", "ctl0/sep4", "ctl0/sep5", "ctl0/sep6", "ctl0/sep7"})
        EXPECT_EQ(session.revisionOf(sep), "2.14") << sep;
    // Pause with hot-plug events off; the processors active on 1E get the image (mode 14), then their
    // resets activate it (mode 15); then those on 2E; then the resume.
    const std::vector<std::string> lines = trail();
    ASSERT_EQ(lines.size(), 18u) << testing::PrintToString(lines);
    EXPECT_EQ(lines.front(), "pause 1");
    auto port = [](int first, int mode) {
        std::vector<std::string> expected;
        for (int n = first; n < first + 4; ++n)
            expected.push_back("wb ctl0/sep" + std::to_string(n) + " mode " + std::to_string(mode));
        return expected;
    };
    EXPECT_EQ(downloadsIn(lines, 1, 5), port(0, 14));
    EXPECT_EQ(downloadsIn(lines, 5, 9), port(0, 15));
    EXPECT_EQ(downloadsIn(lines, 9, 13), port(4, 14));
    EXPECT_EQ(downloadsIn(lines, 13, 17), port(4, 15));
    EXPECT_EQ(lines.back(), "resume 1");
    EXPECT_TRUE(session.logged("Found Dual Domain Configuration."));
    EXPECT_TRUE(session.logged("Device Reboot Successful"));
    EXPECT_TRUE(session.logged("Flash Completed Sucessfully."));
    // Each port waits for its processors to come back.
    const std::vector<std::chrono::milliseconds> sleeps = session.clock().sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), std::chrono::milliseconds(135000)), 2);
}

TEST(FlashRun, FailsAndResumesWhenAProcessorDoesNotComeBack)
{
    EngineScene::Session session;
    TessikFlash &engine = session.discoveredFlash(EngineScene::dualDomainFleet());
    // While the engine waits for the reset processors, one of them drops off.
    session.clock().onSleep([](std::chrono::milliseconds wait) {
        if (wait == std::chrono::milliseconds(135000))
            OstrelSim::setAttached("ctl0/sep2", false);
    });
    engine.install();

    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
    EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
    EXPECT_FALSE(session.logged("Flash Completed Sucessfully."));
}

// A fault that keeps a device of the machine from being read: the controller behind which devices
// are missing is not flashed, and the session fails even when the rest of the run went well.
TEST(FlashRun, FailsWhenDiscoveryCouldNotReadEveryDevice)
{
    struct Case {
        const char *name;
        uint8_t opcode;
        uint32_t times;
        bool controllerWalked;
    };
    // A controller that cannot be read at all no longer offers the flash and is not walked.
    const Case cases[] = {
        {"the controller's processor list, once", 0xC3, 1, true},
        {"the controller's processor list, always", 0xC3, OstrelSim::kAlways, false},
        {"an enclosure position", 0x65, OstrelSim::kAlways, false},
        {"the controller's identity", 0x11, OstrelSim::kAlways, false},
        {"the controller's probe", 0x64, OstrelSim::kAlways, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        session.loadFleet("");
        TessikFlash &engine = session.startFlash();
        OstrelSim::Fault fault;
        fault.match.device = "ctl0";
        fault.match.code = c.opcode;
        fault.libraryStatus = 0x80000004;
        fault.times = c.times;
        OstrelSim::injectFault(fault);
        engine.install();

        EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
        EXPECT_EQ(session.revisionOf("ctl0/enc0/sep0"), "2.10");
        EXPECT_EQ(session.revisionOf("ctl0/enc1/sep0"), "2.10");
        EXPECT_EQ(session.logged("   Discovery of the controller failed: nothing behind it is flashed."),
                  c.controllerWalked);
        EXPECT_TRUE(session.logged("Discovery did not complete: devices that were not found were not flashed."));
        OstrelSim::clearFaults();
    }
}

// The flash operation does not look at whether its resume was taken, and after a failure does not
// resume at all: the engine resumes every controller it flashed behind, trying again when the
// controller does not take it, and fails the run when it never does.
TEST(FlashRun, ResumesTheControllerAfterEveryFlashAndFailsWhenItCannot)
{
    struct Case {
        const char *name;
        std::string fleet;
        uint32_t refusals;
        int status;
    };
    const Case cases[] = {
        {"single domain, refused once", "", 1, STATUS_NOTHING_FAILED},
        {"single domain, refused always", "", OstrelSim::kAlways, STATUS_FLASH_FAILED},
        {"dual domain, refused once", EngineScene::dualDomainFleet(), 1, STATUS_NOTHING_FAILED},
        {"dual domain, refused always", EngineScene::dualDomainFleet(), OstrelSim::kAlways, STATUS_FLASH_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        TessikFlash &engine = session.discoveredFlash(c.fleet);
        OstrelSim::Fault fault;
        fault.match.device = "ctl0";
        fault.match.code = kResume;
        fault.libraryStatus = 0x80000004;
        fault.times = c.refusals;
        OstrelSim::injectFault(fault);
        engine.install();

        EXPECT_EQ(engine.getStatus(), c.status);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->backgroundActivityPaused, c.refusals == OstrelSim::kAlways);
        EXPECT_EQ(session.logged("Operation failed: Enable Background activity and Hotplug events on controller "
                                 "after SEP flash"),
                  c.refusals == OstrelSim::kAlways);
        OstrelSim::clearFaults();
    }
}

TEST(FlashRun, GivesStatusNineWhenTheWorkerOutlastsTheLimit)
{
    EngineScene::Session session;
    TessikFlash &engine = session.discoveredFlash(EngineScene::dualDomainFleet());
    // The first download waits until the test lets it go; the runner's waits pass at once.
    std::mutex guard;
    std::condition_variable changed;
    bool released = false;
    OstrelSim::Match downloads;
    downloads.code = kWriteBuffer;
    OstrelSim::setLatency(std::chrono::microseconds(1), downloads);
    OstrelSim::setSleeper([&](std::chrono::microseconds) {
        std::unique_lock<std::mutex> lock(guard);
        changed.wait(lock, [&] { return released; });
    });
    {
        Common::RecordingClock instant;
        engine.install();
    }
    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
    ASSERT_NE(engine.worker(), nullptr);
    EXPECT_TRUE(engine.worker()->isRunning());
    {
        std::lock_guard<std::mutex> lock(guard);
        released = true;
    }
    changed.notify_all();
    EXPECT_TRUE(engine.worker()->waitForever());
    OstrelSim::setSleeper({});
}

// The engine over the two-product fleet, started for both products and discovered, with the
// targets that its discovery found.
struct TwoProductScene {
    EngineScene::Session session;
    TessikFlash &engine = started(session);
    std::vector<FlashTarget> targets = discovered(engine);

    static TessikFlash &started(EngineScene::Session &session)
    {
        session.loadFleet(EngineScene::twoProductFleet());
        return session.startTwoProducts();
    }
    static std::vector<FlashTarget> discovered(TessikFlash &engine)
    {
        engine.discover();
        std::vector<FlashTarget> found;
        engine.getTargets(found);
        return found;
    }
};

// The targets in order, up to the first that fails: a device without the flash operation answers
// 6 and is not performed on; a failed first target leaves the second alone.
TEST(FlashRun, TheWalkStopsAtTheFirstTargetThatFails)
{
    TwoProductScene scene;
    EngineScene::Session &session = scene.session;
    TessikFlash &engine = scene.engine;
    const std::vector<FlashTarget> &targets = scene.targets;
    ASSERT_EQ(targets.size(), 2u);
    ASSERT_EQ(TessikFlash::trimSpaces(targets.front().name), "Qev22");

    FlashTarget refusing = targets.front();
    refusing.device = Core::DeviceFactory().GetRoot();
    OstrelSim::clearRequestLog();
    EXPECT_EQ(engine.flashAll({refusing, targets.back()}), STATUS_NO_FLASH_OPERATION);
    EXPECT_TRUE(session.logged("Device refused OPERATION_WRITE_FLASH..."));
    EXPECT_TRUE(trail().empty()) << "nothing was sent";

    OstrelSim::Fault fault;
    fault.match.device = "b";
    fault.match.code = kWriteBuffer;
    fault.libraryStatus = 0x80000004;
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
    engine.install();
    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
    EXPECT_EQ(session.revisionOf("b"), "2.10");
    EXPECT_EQ(session.revisionOf("a"), "2.10") << "the second target is not flashed";
    EXPECT_FALSE(session.logged("Setting PRODUCT_ID to Qev26           "));
    EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
    OstrelSim::clearFaults();
}

// A request to stop the process that arrives while the first target is flashed: that flash ends and
// no later target is flashed. The run has failed, so that the host says the update failed rather
// than that it ran and left processors at their old version.
TEST(FlashRun, ARunStoppedBetweenTargetsFails)
{
    TwoProductScene scene;
    ASSERT_EQ(scene.targets.size(), 2u);
    OstrelSim::Match downloads;
    downloads.code = kWriteBuffer;
    OstrelSim::setLatency(std::chrono::microseconds(1), downloads);
    OstrelSim::setSleeper([](std::chrono::microseconds) { kernel::control::noteStopRequest(); });
    scene.engine.install();
    OstrelSim::setSleeper({});
    OstrelSim::setLatency(std::chrono::microseconds(0), OstrelSim::Match{});
    const bool stopped = kernel::stopRequested();
    kernel::control::forgetStopRequest();

    ASSERT_TRUE(stopped) << "the request reached the flash";
    EXPECT_EQ(scene.engine.getStatus(), STATUS_FLASH_FAILED);
    EXPECT_EQ(scene.session.revisionOf("b"), "2.14");
    EXPECT_EQ(scene.session.revisionOf("a"), "2.10");
    EXPECT_TRUE(scene.session.logged(
        "Stopped on request: Qev26 behind the controller in slot 1 and the targets after them are not flashed."))
        << testing::PrintToString(scene.session.logLines());
    EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
}

// Behind a dual-domain controller: once some processors run the new image, a refusal of it for
// others, on the next port or on the same one, fails the run; the image is no longer one that
// cannot be used.
TEST(FlashRun, ARefusalAfterAFlashFailsTheRun)
{
    struct Case {
        const char *name;
        // The first processors of port 1E take binary chunks; the others read S-record text only.
        int binary;
        const char *line;
    };
    const Case cases[] = {
        {"on the next port", 4,
         "The update is applied in part: the processors on port 1E flashed; the ROM image was refused for those on "
         "port 2E."},
        {"on the same port", 1,
         "The update is applied in part: 1 of the 4 processors on port 1E flashed; the ROM image was refused for the "
         "others."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        std::string fleet = EngineScene::dualDomainFleet();
        const std::string qev26 = R"("productId": "Qev26")";
        for (int n = 0; n < c.binary; ++n)
            fleet.replace(fleet.find(qev26), qev26.size(), R"("productId": "KDQ450", "imageFormat": "binary")");
        session.loadFleet(fleet);
        const std::vector<uint8_t> image = OstrelSim::firmwareImage("2.14", OstrelSim::ImageFormat::Binary);
        std::ofstream(files::nativePath("C:\\rom.bin"), std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
        TessikFlash &engine = session.start({"/i", "C:\\rom.bin", "/t", "KDQ450", "/t", "Qev26", "/v", "2.14"});
        engine.install();

        EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
        EXPECT_EQ(session.revisionOf("ctl0/sep4"), "2.10");
        EXPECT_TRUE(session.logged(c.line)) << testing::PrintToString(session.logLines());
        EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
    }
}

// Holds every processor download until released, while the runner's waits pass at once.
class HeldDownloads {
public:
    HeldDownloads()
    {
        OstrelSim::Match downloads;
        downloads.code = kWriteBuffer;
        OstrelSim::setLatency(std::chrono::microseconds(1), downloads);
        OstrelSim::setSleeper([this](std::chrono::microseconds) {
            std::unique_lock<std::mutex> lock(guard_);
            changed_.wait(lock, [this] { return released_; });
        });
    }
    ~HeldDownloads()
    {
        release();
        OstrelSim::setSleeper({});
        OstrelSim::setLatency(std::chrono::microseconds(0), OstrelSim::Match{});
    }
    HeldDownloads(const HeldDownloads &) = delete;
    HeldDownloads &operator=(const HeldDownloads &) = delete;

    void release()
    {
        {
            std::lock_guard<std::mutex> lock(guard_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex guard_;
    std::condition_variable changed_;
    bool released_ = false;
};

// A worker past the time limit goes on flashing from what it owns: a WrapUp and a second install
// neither free what it reads nor discover under it, and its late end does not turn the failed
// session into a success.
TEST(FlashRun, AWorkerPastTheLimitKeepsItsTargetsAndCannotTurnTheStatusBack)
{
    TwoProductScene scene;
    EngineScene::Session &session = scene.session;
    TessikFlash &engine = scene.engine;
    ASSERT_EQ(scene.targets.size(), 2u);
    HeldDownloads held;
    {
        Common::RecordingClock instant;
        engine.install();
    }
    ASSERT_TRUE(engine.isFlashRunning());
    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);

    engine.reset();
    const std::size_t requests = OstrelSim::requestLog().size();
    {
        Common::RecordingClock instant;
        engine.install();
    }
    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
    EXPECT_EQ(OstrelSim::requestLog().size(), requests) << "nothing was discovered under the worker";
    EXPECT_TRUE(session.logged("The SEP flash of an earlier run is still running: no second run is started"));

    held.release();
    EXPECT_TRUE(engine.worker()->waitForever());
    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
    EXPECT_TRUE(session.logged("Setting PRODUCT_ID to Qev26           "));
    EXPECT_TRUE(session.logged("Setting PRODUCT_ID to Qev22           "));
}

// An exception on the worker is a failed flash: the controller is resumed, taken out of the record
// of paused controllers (a later run would resume it again and say that this one ended before its
// resume), and the exception's text is in the log, also when the worker has ended before the runner
// looks at it.
TEST(FlashRun, AnExceptionOnTheWorkerFailsTheRunAndResumesTheController)
{
    struct Case {
        const char *name;
        std::string fleet;
        std::chrono::milliseconds wait; // the pause that raises; 0: the flash's own pause request raises
    };
    const Case cases[] = {
        {"dual domain, at the wait after the resets", EngineScene::dualDomainFleet(),
         std::chrono::milliseconds(135000)},
        {"single domain, at the flash's pause of the controller", "", std::chrono::milliseconds(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        TessikFlash &engine = session.discoveredFlash(c.fleet);
        OstrelSim::Match pause;
        pause.controlCode = OSTREL_CONTROL_BMIC;
        pause.code = kPause;
        if (c.wait.count() == 0) {
            OstrelSim::setLatency(std::chrono::microseconds(1), pause);
            OstrelSim::setSleeper([](std::chrono::microseconds) { throw std::runtime_error("the flash broke"); });
        }
        session.clock().onSleep([&c](std::chrono::milliseconds wait) {
            if (wait == c.wait)
                throw std::runtime_error("the flash broke");
        });
        engine.install();
        OstrelSim::setSleeper({});
        OstrelSim::setLatency(std::chrono::microseconds(0), OstrelSim::Match{});

        EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
        EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
        EXPECT_FALSE(std::filesystem::exists(session.folder() + "/C/zovsystem/log/PausedControllers.txt"));
        const std::vector<std::string> lines = session.logLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
            return line.find("the flash broke") != std::string::npos;
        })) << testing::PrintToString(lines);
        EXPECT_FALSE(session.logged("Flash Completed Sucessfully."));
    }
}

// A controller that answers the pause with a failing status may have paused all the same.
TEST(FlashRun, AFailedPauseIsResumedAndNothingIsFlashed)
{
    EngineScene::Session session;
    TessikFlash &engine = session.discoveredFlash(EngineScene::dualDomainFleet());
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.code = kPause;
    fault.commandStatus = 1;
    OstrelSim::injectFault(fault);
    OstrelSim::clearRequestLog();
    engine.install();

    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
    EXPECT_TRUE(session.logged("Operation failed: Disable Background activity and Hotplug events on controller"));
    EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
    const std::vector<std::string> lines = trail();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string &line) { return line.rfind("wb ", 0) == 0; }),
        0);
    EXPECT_EQ(session.revisionOf("ctl0/sep0"), "2.10");
    OstrelSim::clearFaults();
}

// "/q" asks for the list of devices: whoever calls the install and whatever the other options allow,
// the install prints the processors found and flashes and pauses nothing.
TEST(FlashRun, AListingPrintsTheProcessorsAndFlashesNothing)
{
    struct Case {
        const char *name;
        std::string fleet;
        std::vector<std::string> options;
        std::string processor; // one that would be flashed
        std::string line;      // its printed line
    };
    const Case cases[] = {
        {"two products",
         EngineScene::twoProductFleet(),
         {"/q", "/t", "Qev22"},
         "b",
         "  KOLVISH in slot 1: Qev22 (AC:SIMCTL001,S:2), firmware 2.10\n"},
        {"dual domain",
         EngineScene::dualDomainFleet(),
         {"/f", "/q"},
         "ctl0/sep0",
         "  KOLVISH in slot 1: Qev26 (port 1E, box 1), firmware 2.10\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        session.loadFleet(c.fleet);
        session.writeImage("2.14");
        std::vector<std::string> options = {"/i", "C:\\rom.srec", "/t", "Qev26", "/v", "2.14"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        TessikFlash &engine = session.start(options);
        testing::internal::CaptureStdout();
        engine.install();
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(engine.getStatus(), STATUS_NOTHING_TO_FLASH);
        EXPECT_EQ(printed.rfind("Enclosure processors found:\n", 0), 0u) << printed;
        EXPECT_TRUE(printed.find(c.line) != std::string::npos) << printed;
        EXPECT_EQ(session.revisionOf(c.processor), "2.10");
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 0u);
        EXPECT_FALSE(session.logged("The SEP flash operation succeeded."));
    }
}

TEST(FlashRun, WritesTheReportInsteadOfFlashingInDiscoveryMode)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::dualDomainFleet());
    session.writeImage("2.14");
    TessikFlash &engine = session.start({"/d", "C:\\report.xml", "/t", "Qev26", "/v", "2.14", "/i", "C:\\rom.srec"});
    engine.install();

    EXPECT_EQ(engine.getStatus(), STATUS_NOTHING_TO_FLASH);
    EXPECT_EQ(EngineTest::readFile(session.folder() + "/C/report.xml"),
              EngineTest::readFile(testsupport::sourceFolder() + "/tests/src/Tessik/golden/dual-domain-report.xml"));
    EXPECT_EQ(session.revisionOf("ctl0/sep0"), "2.10");
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 0u);
}

// A report of a discovery that could not read every device would list fewer processors than there
// are, or none: no report is left, and the run fails as an install after such a discovery does.
TEST(FlashRun, DiscoveryModeAfterAnIncompleteDiscoveryFailsAndLeavesNoReport)
{
    struct Case {
        const char *name;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"a library that is not ready", [] { OstrelSim::setReady(false); }},
        {"a processor list that cannot be read",
         [] {
             OstrelSim::Fault fault;
             fault.match.device = "ctl0";
             fault.match.code = 0xC3; // the controller's processor list
             fault.libraryStatus = 0x80000004;
             fault.times = OstrelSim::kAlways;
             OstrelSim::injectFault(fault);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        session.loadFleet(EngineScene::dualDomainFleet());
        session.writeImage("2.14");
        c.fault();
        TessikFlash &engine =
            session.start({"/d", "C:\\report.xml", "/t", "Qev26", "/v", "2.14", "/i", "C:\\rom.srec"});
        engine.install();

        EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
        EXPECT_FALSE(std::filesystem::exists(session.folder() + "/C/report.xml"));
        EXPECT_EQ(session.revisionOf("ctl0/sep0"), "2.10");
        OstrelSim::clearFaults();
        OstrelSim::setReady(true);
    }
}

// The process's open descriptors that lead to the file.
int descriptorsOpenOn(const std::string &path)
{
    int count = 0;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path);
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failure;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), failure);
        count += !failure && target == wanted ? 1 : 0;
    }
    return count;
}

// Queries before the install may discover more than once (WrapUp starts a new session): each
// discovery writes the report anew, and the install leaves one whole report and no stream open.
TEST(FlashRun, ARediscoveryInDiscoveryModeLeavesOneWholeReport)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::dualDomainFleet());
    session.writeImage("2.14");
    TessikFlash &engine = session.start({"/d", "C:\\report.xml", "/t", "Qev26", "/v", "2.14", "/i", "C:\\rom.srec"});
    const std::string report = session.folder() + "/C/report.xml";
    for (int discovery = 0; discovery < 3; ++discovery) {
        engine.discover();
        EXPECT_FALSE(std::filesystem::exists(report)) << "nothing of it before the install";
        EXPECT_EQ(descriptorsOpenOn(report), 0);
        engine.reset();
    }
    engine.install();

    EXPECT_EQ(engine.getStatus(), STATUS_NOTHING_TO_FLASH);
    EXPECT_EQ(descriptorsOpenOn(report), 0);
    EXPECT_EQ(EngineTest::readFile(report),
              EngineTest::readFile(testsupport::sourceFolder() + "/tests/src/Tessik/golden/dual-domain-report.xml"));
}

// A processor's revision is a device's bytes: a control character, or a character cut in half by
// the revision's four bytes, reaches the report as U+FFFD, and an XML parser reads the report.
TEST(FlashRun, TheReportStaysWellFormedWhateverTextsTheProcessorsSend)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::controllerFleet(
        R"({"name": "a", "number": 1, "productId": "Qev26", "firmwareRevision": "2.1\u0007"},
           {"name": "b", "number": 2, "productId": "Qev26", "firmwareRevision": "2.1\u00e9"})"));
    session.writeImage("2.14");
    TessikFlash &engine = session.start({"/d", "C:\\report.xml", "/t", "Qev26", "/v", "2.14", "/i", "C:\\rom.srec"});
    engine.install();

    ASSERT_EQ(engine.getStatus(), STATUS_NOTHING_TO_FLASH);
    const std::string report = session.folder() + "/C/report.xml";
    const std::string text = EngineTest::readFile(report);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\x07'), 0) << text;
    EXPECT_NE(text.find("<active_version value=\"2.1\xEF\xBF\xBD\"/>"), std::string::npos) << text;
    EXPECT_EQ(std::system(("xmllint --noout '" + report + "'").c_str()), 0) << text;
}

// Nothing was written, and the run says so with status 7; the completion line is logged still.
TEST(FlashRun, DiscoveryModeWithAnUnusableReportOrImageLogsItsEndAndStaysNotUsable)
{
    struct Case {
        const char *name;
        const char *report;
        const char *image;
    };
    const Case cases[] = {
        {"a report that cannot be opened", "C:\\missing\\report.xml", "C:\\rom.srec"},
        {"an image that cannot be read", "C:\\report.xml", "C:\\missing.srec"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        session.loadFleet("");
        session.writeImage("2.14");
        TessikFlash &engine = session.start({"/d", c.report, "/t", "Qev26", "/v", "2.14", "/i", c.image});
        engine.install();

        EXPECT_EQ(engine.getStatus(), STATUS_NOT_USABLE);
        const std::vector<std::string> lines = session.logLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string &line) {
                                    return line.rfind("Quarn Storage Enclosure ROM Flash: Completed discovery: ", 0) ==
                                           0;
                                }),
                  1)
            << testing::PrintToString(lines);
    }
}

// A report that was not written out whole fails the run: status 9, with the completion line all
// the same.
TEST(FlashRun, DiscoveryModeFailsWhenTheReportCannotBeWrittenOut)
{
    EngineScene::Session session;
    session.loadFleet("");
    session.writeImage("2.14");
    TessikFlash &engine = session.start({"/d", "/dev/full", "/t", "Qev26", "/v", "2.14", "/i", "C:\\rom.srec"});
    engine.install();

    EXPECT_EQ(engine.getStatus(), STATUS_FLASH_FAILED);
    EXPECT_TRUE(session.logged("Failed to write XML output file /dev/full - No space left on device"));
    const std::vector<std::string> lines = session.logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) {
                                return line.rfind("Quarn Storage Enclosure ROM Flash: Completed discovery: ", 0) == 0;
                            }),
              1)
        << testing::PrintToString(lines);
}

Core::OperationReturn failedWith(const std::vector<std::pair<const char *, const char *>> &attributes)
{
    Core::OperationReturn item(ATTR_VALUE_STATUS_FAILURE);
    for (const auto &[name, value] : attributes)
        item.SetAttribute(Core::Attribute(name, Core::AttributeValue(value)));
    Common::list<Core::OperationReturn> items;
    if (!attributes.empty())
        items.push_back(item);
    else
        items.push_back(Core::OperationReturn(ATTR_VALUE_STATUS_FAILURE));
    Core::OperationReturn result(ATTR_VALUE_STATUS_OPERATION_RETURN_LIST);
    result.SetAttribute(Core::Attribute(ATTR_NAME_OPERATION_RETURN_LIST, Core::AttributeValue(items)));
    return result;
}

TEST(FlashRun, ExplainsAFailedResultWithItsComponentsAndSenseCode)
{
    struct Case {
        const char *name;
        Core::OperationReturn result;
        int answer;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"critical, backplane component 1",
         failedWith({{ATTR_NAME_ADDITIONAL_STATUS, "-2147483647"}}),
         STATUS_CRITICAL_FAILURE,
         {"   Internal Failure code 0x80000001", "     Backplane component 1 failed to flash - replace",
          "   critical error: SEP component failed to flash - replace",
          "   possible data loss - power off, unplug all cables, and contact support"}},
        {"the same mask written unsigned",
         failedWith({{ATTR_NAME_ADDITIONAL_STATUS, "2147483649"}}),
         STATUS_CRITICAL_FAILURE,
         {"   Internal Failure code 0x80000001"}},
        {"invalid ROM image",
         failedWith({{ATTR_NAME_SCSI_ASC, "38"}}),
         STATUS_FLASH_FAILED,
         {"   ATTR_NAME_SCSI_ASC = 38", "      Invalid ROM image."}},
        {"fan modules",
         failedWith({{ATTR_NAME_ADDITIONAL_STATUS, "48"}}),
         STATUS_FLASH_FAILED,
         {"    Fan Control Module 1 failed to flash - replace", "    Fan Control Module 2 failed to flash - replace"}},
        {"no status list",
         Core::OperationReturn(ATTR_VALUE_STATUS_FAILURE),
         STATUS_FLASH_FAILED,
         {"   No status information is available."}},
        {"an empty status list",
         [] {
             Core::OperationReturn result(ATTR_VALUE_STATUS_OPERATION_RETURN_LIST);
             result.SetAttribute(Core::Attribute(ATTR_NAME_OPERATION_RETURN_LIST,
                                                 Core::AttributeValue(Common::list<Core::OperationReturn>())));
             return result;
         }(),
         STATUS_FLASH_FAILED,
         {"   No additional status information is available."}},
        {"a success",
         Core::OperationReturn(ATTR_VALUE_STATUS_SUCCESS),
         STATUS_NOTHING_FAILED,
         {"The SEP flash operation succeeded."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineTest::LogCapture log;
        EXPECT_EQ(reportOperationResult(c.result, "SEP flash"), c.answer);
        for (const std::string &line : c.lines)
            EXPECT_TRUE(log.has(line)) << line;
    }
}

TEST(FlashRun, RoundsDurationsToTheUnitThatFits)
{
    struct Case {
        std::uint32_t seconds;
        const char *text;
    };
    const Case cases[] = {{0, "0 seconds"}, {1, "1 second"},   {59, "59 seconds"},  {60, "1 minute"},
                          {90, "1 minute"}, {91, "2 minutes"}, {900, "15 minutes"}, {3599, "60 minutes"},
                          {3600, "1 hour"}, {5400, "1 hour"},  {5401, "2 hours"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(durationText(c.seconds), c.text);
    }
}

} // namespace
