#pragma once

// A test host: a scratch folder holding the shipped package descriptor as the current folder, a
// drive root of its own, a fleet and a ROM image, the command line it hands the component, and
// the component loaded as a host loads it. The engine's pauses are recorded and pass at once.

#include "src/component/ComponentExports.h"

#include "platform/files/FilesControl.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace componenttest {

// Controllers ctl0, ctl1, ... each with one Qev26 processor of the given revision (none for an
// empty text).
std::string fleetOfControllers(const std::vector<std::string> &revisions);
// Controllers ctl0, ctl1, ... as above, each with the processors of its fleet "seps" list text.
std::string fleetWithProcessors(const std::vector<std::string> &processors);
// From now on the processor refuses every download (WRITE BUFFER) as an invalid field.
void refuseEveryDownload(const std::string &sep);

class ComponentHost {
public:
    ComponentHost();
    ~ComponentHost();
    ComponentHost(const ComponentHost &) = delete;
    ComponentHost &operator=(const ComponentHost &) = delete;

    // An empty text keeps the built-in default fleet.
    void loadFleet(const std::string &json);
    // Writes an S-record image of the revision into the current folder as "rom.srec".
    void writeImage(const std::string &revision);
    // Loads the component with the command line; the load hook hands it to the engine.
    void load(const std::u16string &commandLine);
    // The usual update: the image, the Qev26 product and the ROM version 2.14.
    void loadForUpdate();
    // Unloads the component as a host does when it is done with it; its unload hook runs unless the
    // library stays loaded for another reason.
    void unload();
    // Runs on every pause of the process, after it is recorded.
    void onSleep(std::function<void(std::chrono::milliseconds)> hook);
    std::vector<std::chrono::milliseconds> sleeps() const;

    // The exports.
    DllMainFunction dllMain = nullptr;
    GetInterfaceVersionFunction getInterfaceVersion = nullptr;
    GetPropertyFunction getProperty = nullptr;
    InstallFunction install = nullptr;
    WrapUpFunction wrapUp = nullptr;

    // Property 5: the answer, the status and the text.
    struct Status {
        int answer;
        std::int32_t status;
        std::string text;
    };
    Status installStatus();
    // A text property read into a buffer of that many characters; "(0)" when the answer is 0.
    std::string textProperty(std::int32_t id, std::int32_t characters = 64);

    // The engine log's lines without their time stamps, and whether one of them is the line.
    std::vector<std::string> logLines() const;
    // The session log ("zovsetup.log") as written.
    std::vector<std::string> sessionLogLines() const;
    bool logged(const std::string &line) const;
    std::string folder() const { return folder_.path().string(); }
    // The drive root that the system drive "C:" maps to.
    std::string driveRoot() const { return drives_.path(); }

private:
    void forgetTheDevices();

    testsupport::ScratchFolder folder_;
    files::control::TemporaryDriveRoot drives_;
    void *library_ = nullptr;
    mutable std::mutex guard_;
    std::vector<std::chrono::milliseconds> sleeps_;
    std::function<void(std::chrono::milliseconds)> hook_;
};

std::string narrow(const char16_t *text);

} // namespace componenttest
