#pragma once

// Scenes for the tests of the whole engine over the simulated library: a temporary drive root and
// working folder (where "kivalog.txt" goes), a clock that records the engine's pauses and passes
// them at once while thread waits block for real, a fleet, a ROM image and a fresh engine made
// from options as the host passes them.

#include "EngineTestSupport.h"

#include "foundation/Clock.h"
#include "platform/files/FilesControl.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace EngineScene {

// The engine's pauses (reset waits, retry back-offs) are recorded and return at once; a bounded wait
// for the flash worker blocks for real, since the worker ends on its own within milliseconds.
class PassingClock final : public Common::Clock {
public:
    PassingClock();
    ~PassingClock() override;
    PassingClock(const PassingClock &) = delete;
    PassingClock &operator=(const PassingClock &) = delete;

    WallTime now() const override { return std::chrono::system_clock::now(); }
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds duration) override;
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds wait) override { return wait; }
    std::vector<std::chrono::milliseconds> sleeps() const;
    // Runs on every pause, after it is recorded (on the pausing thread).
    void onSleep(std::function<void(std::chrono::milliseconds)> hook);

private:
    std::function<void(std::chrono::milliseconds)> hook_;
    mutable std::mutex guard_;
    std::vector<std::chrono::milliseconds> sleeps_;
    Clock *previous_;
};

// Where one processor of the fleet's controller is cabled: its port and box, and the port of its
// active path.
struct Spot {
    const char *port;
    const char *box;
    const char *activePort;
};
// Qev26 processors of the revision at the given spots behind one controller ("ctl0").
std::string cabledFleet(const std::vector<Spot> &spots, const std::string &revision = "2.10");
std::vector<Spot> dualDomainSpots();

// Two processors behind one controller on each of the pairs (1E, 1), (2E, 1), (1E, 2), (2E, 2),
// half of them active on port 1E and half on 2E: a dual-domain cabling.
std::string dualDomainFleet(const std::string &revision = "2.10");
// The processors of the fleet's one controller (ctl0) outside any enclosure, as JSON objects.
std::string controllerFleet(const std::string &seps);
// Two processors of different products behind ctl0: "a" a Qev26 at 2.10, "b" a Qev22 at the
// revision; two flash targets, Qev22 first.
std::string twoProductFleet(const std::string &revisionOfB = "2.10");

class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // An empty text keeps the built-in default fleet.
    void loadFleet(const std::string &json);
    // Writes a ROM image of the revision in S-record text as "C:\rom.srec".
    void writeImage(const std::string &revision);
    // A fresh engine initialised with the options after the program path.
    TessikFlash &start(const std::vector<std::string> &options);
    // The usual options: the image, the product list and the ROM version.
    TessikFlash &startFlash(const std::string &products = "Qev26", const std::string &version = "2.14");
    // The fleet loaded, the usual options started and discovery run: the engine ready to install.
    TessikFlash &discoveredFlash(const std::string &fleet);
    // The usual options for both products of `twoProductFleet`.
    TessikFlash &startTwoProducts();

    std::string revisionOf(const std::string &sep) const;
    std::string folder() const { return root_.path(); }
    PassingClock &clock() { return clock_; }
    // The engine log's lines without their time stamps, and whether one of them is the line.
    std::vector<std::string> logLines() const;
    bool logged(const std::string &line) const;

private:
    files::control::TemporaryDriveRoot root_;
    std::string previousFolder_;
    PassingClock clock_;
};

} // namespace EngineScene
