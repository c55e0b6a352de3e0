/*
 * Runs the engine over the simulated library in a temporary drive root that is also the working
 * folder. A test makes a Session, loads a fleet, starts an engine with options and reads the
 * outcome from the log or the simulator. The engine, simulator and installed clock are shared by
 * the process, so sessions must not overlap. Load the fleet before the start: loading may
 * re-enumerate the device tree, and it ends by clearing the request log.
 */
#include "EngineScene.h"

#include "tests/support/EngineLogLines.h"

#include "module/DeviceFactory.h"
#include "platform/files/WindowsPath.h"
#include "src/Tessik/EngineSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace EngineScene {

PassingClock::PassingClock() : previous_(Common::Clock::install(this))
{
}

PassingClock::~PassingClock()
{
    // Nested clocks must be destroyed in the reverse order of their making, or one that is already
    // gone would be installed again.
    Common::Clock::install(previous_);
}

void PassingClock::sleep(std::chrono::milliseconds duration)
{
    // The hook is copied under the lock and called after its release, so it may itself call
    // sleeps() or onSleep(); with the non-recursive mutex held, that would deadlock.
    std::function<void(std::chrono::milliseconds)> hook;
    {
        std::lock_guard<std::mutex> lock(guard_);
        sleeps_.push_back(duration);
        hook = hook_;
    }
    if (hook)
        hook(duration);
}

void PassingClock::onSleep(std::function<void(std::chrono::milliseconds)> hook)
{
    std::lock_guard<std::mutex> lock(guard_);
    hook_ = std::move(hook);
}

std::vector<std::chrono::milliseconds> PassingClock::sleeps() const
{
    std::lock_guard<std::mutex> lock(guard_);
    return sleeps_;
}

std::string controllerFleet(const std::string &seps)
{
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
        "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50", "multiPath": true, "seps": [)" +
           seps + "]}]}";
}

std::string twoProductFleet(const std::string &revisionOfB)
{
    return controllerFleet(R"({"name": "a", "number": 1, "productId": "Qev26", "firmwareRevision": "2.10"},
        {"name": "b", "number": 2, "productId": "Qev22", "firmwareRevision": ")" +
                           revisionOfB + R"("})");
}

std::string cabledFleet(const std::vector<Spot> &spots, const std::string &revision)
{
    std::string seps;
    int number = 1;
    for (const Spot &spot : spots) {
        // An index into the paths written below: 0 is port 1E and 1 is port 2E. The box is written
        // there without quotes, so its text must be a JSON number.
        const std::string active = std::string(spot.activePort) == "1E" ? "0" : "1";
        seps += std::string(number == 1 ? "" : ",") + R"({"number": )" + std::to_string(number) +
                R"(, "productId": "Qev26", "firmwareRevision": ")" + revision + R"(", "port": ")" + spot.port +
                R"(", "box": )" + spot.box + R"(, "paths": [{"port": "1E", "box": )" + spot.box +
                R"(}, {"port": "2E", "box": )" + spot.box + R"(}], "activePath": )" + active + "}";
        ++number;
    }
    return controllerFleet(seps);
}

std::vector<Spot> dualDomainSpots()
{
    // Gives eight spots, two each of 1E/1, 1E/2, 2E/1 and 2E/2 in that order. cabledFleet then
    // numbers them 1 to 8, with 1 to 4 active on 1E and 5 to 8 on 2E.
    std::vector<Spot> spots;
    for (const char *port : {"1E", "2E"}) {
        for (const char *box : {"1", "2"})
            spots.insert(spots.end(), 2, Spot{port, box, port});
    }
    return spots;
}

std::string dualDomainFleet(const std::string &revision)
{
    return cabledFleet(dualDomainSpots(), revision);
}

Session::Session() : previousFolder_(std::filesystem::current_path().string())
{
    OstrelSim::reset();
    std::filesystem::current_path(root_.path());
    unsetenv("SYSTEMDRIVE");
}

// The engine goes with the session's drive root, as a detach ends it: what it still does there
// (the record's freeing) ends before the folder does, and no engine outlives the program's last
// session.
Session::~Session()
{
    endEngineSession();
    // Leaves the temporary folder before root_ is destroyed, which happens after this body.
    std::filesystem::current_path(previousFolder_);
}

namespace {

// Set once an engine has brought the library up in this process.
bool treeMade = false;

void loadFleetFile(const std::string &path, const std::string &json)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // simulator reads it.
    std::ofstream(path) << json;
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path);
    ASSERT_TRUE(loaded.ok) << loaded.message;
}

} // namespace

void Session::loadFleet(const std::string &json)
{
    const std::string path = root_.path() + "/fleet.json";
    // Devices of an earlier fleet would be matched with the new ones by identity and keep handles
    // that name nothing in the new fleet: an empty machine drops them first.
    if (treeMade) {
        // A failed ASSERT returns from the helper alone; this wrapper makes loadFleet stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(loadFleetFile(path, "{}"));
        Core::DeviceFactory().GetRoot()->Reenumerate(Core::Device::ReenumeratePredicate());
    }
    if (json.empty())
        OstrelSim::useDefaultFleet();
    else
        ASSERT_NO_FATAL_FAILURE(loadFleetFile(path, json));
    // Comes last, so that requests logged while the earlier tree was dropped do not reach the
    // test.
    OstrelSim::clearRequestLog();
}

void Session::writeImage(const std::string &revision)
{
    const std::vector<uint8_t> image = OstrelSim::firmwareImage(revision, OstrelSim::ImageFormat::SRecord);
    std::ofstream(files::nativePath("C:\\rom.srec"), std::ios::binary)
        .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
}

TessikFlash &Session::start(const std::vector<std::string> &options)
{
    TessikFlash &engine = EngineTest::freshEngine();
    treeMade = true;
    // Only one capture of standard output can be active at a time, so a test must not be capturing
    // when it calls this. What init prints is dropped.
    testing::internal::CaptureStdout();
    EngineTest::init(engine, options);
    testing::internal::GetCapturedStdout();
    return engine;
}

TessikFlash &Session::startFlash(const std::string &products, const std::string &version)
{
    writeImage(version);
    return start({"/i", "C:\\rom.srec", "/t", products, "/v", version});
}

TessikFlash &Session::discoveredFlash(const std::string &fleet)
{
    loadFleet(fleet);
    TessikFlash &engine = startFlash();
    engine.discover();
    return engine;
}

TessikFlash &Session::startTwoProducts()
{
    writeImage("2.14");
    return start({"/i", "C:\\rom.srec", "/t", "Qev26", "/t", "Qev22", "/v", "2.14"});
}

std::vector<std::string> Session::logLines() const
{
    return testsupport::engineLogLines(root_.path());
}

bool Session::logged(const std::string &line) const
{
    const std::vector<std::string> lines = logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Session::revisionOf(const std::string &sep) const
{
    const std::optional<OstrelSim::SepState> state = OstrelSim::sepState(sep);
    // A processor unknown to the simulator gives a readable text that a failed comparison can
    // show.
    return state ? state->firmwareRevision : "(none)";
}

} // namespace EngineScene
