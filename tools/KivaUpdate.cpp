// kiva-update: the host installer's stand-in. It sets up the simulated machine (its fleet and what
// earlier runs flashed), loads the component from the package folder as a host installer does,
// shows the component's properties, installs when the installed firmware is older (or when the
// options ask for the discovery report or allow the other direction), shows the engine log of
// this run as it is written and says how it ended. "/h" shows the help text and nothing else, "/q"
// lists the devices and flashes nothing, "/s" keeps standard output empty. Exit codes: 0 updated
// or nothing to do, 1 the update failed, 2 bad usage (options, image, settings, fleet file or paths
// not usable).

#include "ComponentLibrary.h"
#include "EngineLogFollower.h"
#include "HostOptions.h"
#include "HostSettings.h"
#include "LockWait.h"
#include "LogFolderLock.h"
#include "SaveObstacle.h"
#include "StandardStreams.h"
#include "StateLock.h"
#include "StopSignals.h"

#include "src/Tessik/OptionsHelp.h"

#include "foundation/PrintableText.h"
#include "install/InstallStatus.h"
#include "platform/files/GuardedPath.h"
#include "platform/files/WindowsPath.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "platform/process/ProcessControl.h"
#include "platform/process/StandardOutput.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitCode { Done = 0, Failed = 1, BadUsage = 2 };

// The simulated devices come back from a reset at once: the waits that the update asks for
// (minutes after a processor's reset) pass a thousand times faster.
constexpr int simulatedTimeFactor = 1000;

// The host's lines carry text from devices, the image, files and settings: shown printable, each
// stays one line and never drives the terminal.
int fail(ExitCode code, const std::string &line)
{
    std::fprintf(stderr, "kiva-update: %s\n", Common::printable(line).c_str());
    return code;
}

// "/s": nothing goes to standard output, neither the host's lines nor the engine log's; a refusal
// or a failure still says its one line on standard error, and the exit code tells the outcome.
bool silenced = false;

void show(const std::string &line)
{
    if (!silenced)
        kernel::writeStandardOutput(Common::printable(line) + "\n");
}

// Where the engine's lines of the run can be read.
std::string seeTheLog()
{
    return silenced ? "see the engine log" : "see the log above";
}

// The options that let the engine write a version that is not newer than the installed one.
bool mayInstall(std::int32_t status, const HostOptions &options)
{
    if (status == install::InstalledOlder)
        return true;
    if (status == install::InstalledSameVersion)
        return options.sameVersion || options.anyVersion;
    if (status == install::InstalledNewer)
        return options.olderVersion || options.anyVersion;
    return false;
}

// What each install status means, as the README's table says it.
const char *statusMeaning(std::int32_t status)
{
    switch (status) {
    case install::InstalledSameVersion:
        return "the installed version is the offered one";
    case install::InstalledOlder:
        return "the installed version is older";
    case install::InstalledNewer:
        return "the installed version is newer";
    case install::HardwareAbsentInstalled:
        return "no device to update, though the component is installed";
    case install::Installable:
        return "installable, not installed yet";
    case install::HardwareAbsentNotInstalled:
        return "no device to update";
    case install::CannotInstall:
        return "cannot be installed";
    default:
        return "undetermined";
    }
}

std::optional<std::string> setUpMachine(const HostSettings &settings, const files::GuardedPath &state)
{
    // Nothing in this program reads the simulated library's request log.
    OstrelSim::setRequestLogging(false);
    if (settings.fleetFile) {
        const OstrelSim::LoadResult fleet = OstrelSim::loadFleet(*settings.fleetFile);
        if (!fleet.ok)
            return fleet.message;
    }
    struct stat status {};
    if (::fstatat(state.folder, state.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(settings.stateFile);
    return loaded.ok ? std::nullopt : std::optional<std::string>(loaded.message);
}

std::optional<std::string> saveMachine(const HostSettings &settings)
{
    const OstrelSim::LoadResult saved = OstrelSim::saveFleetState(settings.stateFile);
    return saved.ok ? std::nullopt : std::optional<std::string>(saved.message);
}

// Proves that the state can be kept by saving the loaded state whole through the save that the run
// uses (a permission alone says nothing of a full disk, a file size limit or the descriptors left):
// a run whose flashes could not be saved would flash again next time. A listing is refused too:
// every run resumes what an earlier run of the user left paused, which the state keeps.
std::optional<std::string> proveStateSaves(const HostSettings &settings, const HostOptions &options)
{
    const std::optional<std::string> failure = saveMachine(settings);
    if (!failure)
        return std::nullopt;
    const std::string refused = options.listOnly && !options.reportFile
                                    ? "the state cannot be saved, so the devices are not listed (a listing needs "
                                      "write access to the state, as every run does): "
                                    : "the state cannot be saved, so nothing is flashed: ";
    const std::string obstacle = saveObstacle(settings.stateFile);
    return refused + *failure + (obstacle.empty() ? "" : " (" + obstacle + ")");
}

void showStatus(const ComponentLibrary::InstallStatus &status)
{
    show("Install status:     " + std::to_string(status.status) + " (" + statusMeaning(status.status) + ")" +
         (status.text.empty() ? "" : ": " + status.text));
}

void showProperties(const ComponentLibrary &component, const ComponentLibrary::InstallStatus &status,
                    EngineLogFollower &log)
{
    const std::string installed = component.text(COMPONENT_PROPERTY_INSTALLED_VERSION);
    log.showNow();
    show("Component:          " + component.text(COMPONENT_PROPERTY_NAME));
    show("Description:        " + component.text(COMPONENT_PROPERTY_DESCRIPTION));
    show("Installed version:  " + (installed.empty() ? std::string("(none found)") : installed));
    show("Offered version:    " + component.text(COMPONENT_PROPERTY_VERSION));
    showStatus(status);
}

// What the processors run after the install, as the component finds it in a new session: the
// lowest version that a targeted processor runs, beside the offered one.
struct VersionsNow {
    ComponentLibrary::InstallStatus status;
    std::string installed;
    std::string offered;
};

VersionsNow versionsNow(const ComponentLibrary &component)
{
    component.wrapUp();
    VersionsNow now{component.installStatus(), {}, {}};
    now.offered = component.text(COMPONENT_PROPERTY_VERSION);
    now.installed = component.text(COMPONENT_PROPERTY_INSTALLED_VERSION);
    return now;
}

bool allRunTheOffered(const VersionsNow &now)
{
    return now.status.answer == 1 && now.status.status == install::InstalledSameVersion;
}

// Both versions, as a closing line that is not "Updated:" names them. The component tells the lowest
// version that a processor runs, not how many run it: a run that flashed some processors and not
// others is never said as if it had flashed none.
std::string versionsText(const VersionsNow &now)
{
    if (now.installed.empty())
        return "the version that the processors run now cannot be read" +
               (now.status.text.empty() ? std::string() : ": " + now.status.text);
    if (allRunTheOffered(now))
        return "the processors run the offered version " + now.offered;
    const std::string others = now.installed == now.offered ? "run another version" : "still run " + now.installed;
    return "not every processor runs the offered version " + now.offered + " (one or more " + others + ")";
}

// Updated only when every targeted processor runs the offered version, and every one that the run
// flashed runs it as the product it was.
int reportOutcome(const ComponentLibrary &component)
{
    const VersionsNow now = versionsNow(component);
    // A processor that the run flashed and that answers otherwise now is named.
    if (!now.installed.empty() && now.status.answer != 1 && !now.status.text.empty())
        return fail(Failed, now.status.text);
    if (now.installed.empty() || !allRunTheOffered(now))
        return fail(Failed, "the update ran, but " + versionsText(now));
    show("Updated: the enclosure processors now run " + now.installed + ".");
    return Done;
}

// A failed install, a run stopped on request among them, says what the processors run now too.
int reportFailure(const ComponentLibrary &component, const std::string &message)
{
    const std::string versions = versionsText(versionsNow(component));
    // Under "/s" no notice was said at the signal, so the one line says it.
    const std::string stopped = silenced && askedToStop() ? "stopped on request: " : "";
    return fail(Failed, "the update failed: " + stopped +
                            (message.empty() ? versions + "; " + seeTheLog() : message + "; " + versions));
}

int installAndReport(const ComponentLibrary &component, const HostSettings &settings, EngineLogFollower &log,
                     const HostOptions &options)
{
    // Saved again with the engine's files open, as they are while it flashes.
    if (const std::optional<std::string> failure = proveStateSaves(settings, options)) {
        log.stop();
        return fail(BadUsage, *failure);
    }
    const ComponentLibrary::InstallResult result = component.install();
    log.stop();
    if (const std::optional<std::string> failure = saveMachine(settings))
        return fail(Failed, "the machine's state was not saved: " + *failure);
    if (result.answer != 1) {
        // An image that the flash refused before sending anything leaves the engine's status saying
        // that it cannot be used.
        const ComponentLibrary::InstallStatus status = component.installStatus();
        if (status.status == install::CannotInstall)
            return fail(BadUsage, status.text.empty() ? "the image cannot be used" : status.text);
        if (options.reportFile)
            return fail(Failed, "the discovery report " + files::shownPath(*options.reportFile) +
                                    " was not written: " + seeTheLog());
        return reportFailure(component, result.message);
    }
    // A relative name is taken from the package folder, where the engine runs: the line names the file.
    if (options.reportFile) {
        show("The discovery report " + files::shownPath(*options.reportFile) + " is written.");
        return Done;
    }
    return reportOutcome(component);
}

// "/q" asks for the list of devices only: the component shows the enclosure processors that it
// found, and nothing is flashed or saved.
int listDevices(const ComponentLibrary &component, EngineLogFollower &log)
{
    const ComponentLibrary::InstallResult result = component.install();
    log.stop();
    if (result.answer != 1)
        return fail(Failed, "the devices could not be listed" + (result.message.empty() ? "" : ": " + result.message));
    show("Nothing to update: /q asks only for the list of devices, so nothing is flashed.");
    return Done;
}

// A state in the state's place that no run may keep: not a regular file, or another user's file in a
// folder that others can write. Refused before the lock is made beside it.
std::optional<std::string> unkeepable(const files::GuardedPath &state)
{
    struct stat status {};
    if (::fstatat(state.folder, state.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (!S_ISREG(status.st_mode))
        return "the state file " + state.path() + " is not a regular file";
    if (!files::mayReplace(state))
        return "the state file " + state.path() + " belongs to another user in a folder that others can write";
    return std::nullopt;
}

// A state file that is there but cannot be read, said before the simulated machine is set up.
std::optional<std::string> stateUnreadable(const files::GuardedPath &state)
{
    struct stat status {};
    if (::fstatat(state.folder, state.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (::faccessat(state.folder, state.name.c_str(), R_OK, 0) != 0)
        return "the state file " + state.path() + " cannot be read: " + std::strerror(errno);
    return std::nullopt;
}

// A state that is there is proven before anything is sent to a device; a new one is made only by
// a run that installs, just before it does. From then on each activation is recorded as it happens.
std::optional<std::string> keepStateFromNowOn(const HostSettings &settings, const HostOptions &options,
                                              const files::GuardedPath &state)
{
    struct stat status {};
    if (::fstatat(state.folder, state.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (std::optional<std::string> failure = proveStateSaves(settings, options))
            return failure;
    }
    OstrelSim::keepFleetState(settings.stateFile);
    return std::nullopt;
}

// The state's path checked before the lock makes anything: an unusable path (another user's link, a
// loop, a folder, a state that cannot be kept) is refused as it is; only a path whose folders are
// missing gets them made.
files::Guarded checkedState(const HostSettings &settings)
{
    files::Guarded state = files::guardPath(settings.stateFile, files::MakeFolders::No);
    if (!state.path && state.error == ENOENT)
        state = files::guardPath(settings.stateFile, files::MakeFolders::Yes);
    // The default place is under the home: one that does not exist (a service user's) or is
    // another user's (a HOME kept by su or setpriv) is left by naming the settings.
    if (!state.path && settings.stateFileDefault)
        state.problem = "the state file " + state.problem +
                        "; give KIVA_STATE_FILE and KIVA_DRIVE_ROOT naming places that this user can write, or "
                        "run with this user's own HOME";
    else if (!state.path)
        state.problem = "the state file " + state.problem;
    else if (const std::optional<std::string> problem = unkeepable(*state.path))
        state = files::Guarded{std::nullopt, *problem, EINVAL};
    return state;
}

// A lock that another run held until the deadline is a machine in use (exit 1); one that cannot be
// used is a setting to mend.
int refuseLock(const LockResult &refusal)
{
    return fail(refusal.outcome == LockOutcome::Busy ? Failed : BadUsage, refusal.message);
}

// A closed output or a file size limit never ends a run half-way, nor does a closed terminal: the
// write fails instead and is handled as lost output or a failed write, and the devices are never
// left between two steps by the host's own output. The state file records each activation as it
// happens, so it stays true whenever the run ends.
void keepRunningWhenOutputGoes()
{
    for (const int signal : {SIGPIPE, SIGXFSZ, SIGHUP})
        std::signal(signal, SIG_IGN);
}

std::optional<std::string> enterPackageFolder(const HostSettings &settings)
{
    std::error_code failure;
    std::filesystem::current_path(settings.packageFolder, failure);
    if (failure)
        return "the package folder " + settings.packageFolder + " cannot be entered: " + failure.message();
    return std::nullopt;
}

// Options that the engine cannot use end the run without the other properties: with them it would
// still discover.
int refuseOptions(const ComponentLibrary::InstallStatus &status)
{
    showStatus(status);
    return fail(BadUsage, status.text.empty() ? "the options or the image are not usable" : status.text);
}

// The run once the machine is set up and the package folder entered: the component is loaded, its
// properties shown, and the install made when the options and the status call for one.
int updateMachine(const HostSettings &settings, const HostOptions &options,
                  std::chrono::steady_clock::time_point deadline)
{
    // Taken once nothing is left to refuse before the engine, which reads the records first: a
    // refused run makes no log folder.
    LogFolderLock logFolder;
    if (const LockResult logFolderLocked = logFolder.acquire(deadline); logFolderLocked.outcome != LockOutcome::Held)
        return refuseLock(logFolderLocked);
    EngineLogFollower log(!options.silent);
    // Without its follower the run would flash with no progress shown: it ends before the load.
    if (const std::optional<std::string> notFollowed = log.start())
        return fail(Failed, "the engine log cannot be followed: " + *notFollowed);
    ComponentLibrary component;
    if (const std::optional<std::string> loadFailure = component.load(settings.componentLibrary))
        return fail(Failed, *loadFailure);
    const ComponentLibrary::InstallStatus status = component.installStatus();
    if (status.status == install::CannotInstall) {
        log.stop();
        return refuseOptions(status);
    }
    showProperties(component, status, log);
    if (status.answer != 1)
        return fail(Failed, "the component could not tell the install status" +
                                (status.text.empty() ? std::string() : ": " + status.text));
    if (!options.reportFile && options.listOnly)
        return listDevices(component, log);
    if (!options.reportFile && !mayInstall(status.status, options)) {
        log.stop();
        show(std::string("Nothing to update: ") + statusMeaning(status.status) + ".");
        return Done;
    }
    return installAndReport(component, settings, log, options);
}

int run(const std::vector<std::string> &arguments)
{
    const HostOptions options = HostOptions::read(arguments);
    // "/h" asks for the help text only: it is shown at once, whatever another run holds or the
    // settings say, and no lock, folder or file is made or touched (loading the component would
    // make the system drive's folder).
    if (options.help) {
        kernel::writeStandardOutput(optionsHelpText);
        return Done;
    }
    silenced = options.silent;
    sayWaits(!options.silent);
    sayStopNotice(!options.silent);
    const HostSettings::Read read = HostSettings::fromEnvironment();
    if (read.problem)
        return fail(BadUsage, *read.problem);
    HostSettings settings = read.settings;
    const files::Guarded state = checkedState(settings);
    if (!state.path)
        return fail(BadUsage, state.problem);
    settings.stateFile = state.path->path();
    // The state's lock first, then the log folder's (one wait for both), so that two runs never wait
    // on each other.
    const auto deadline = std::chrono::steady_clock::now() + settings.stateLockWait;
    StateLock lock;
    const LockResult locked = lock.acquire(*state.path, deadline);
    if (locked.outcome != LockOutcome::Held)
        return refuseLock(locked);
    if (const std::optional<std::string> problem = stateUnreadable(*state.path))
        return fail(BadUsage, *problem);
    if (const std::optional<std::string> failure = setUpMachine(settings, *state.path))
        return fail(BadUsage, *failure);
    if (const std::optional<std::string> failure = keepStateFromNowOn(settings, options, *state.path))
        return fail(BadUsage, *failure);
    kernel::control::setSleeper(
        [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait / simulatedTimeFactor); });
    if (const std::optional<std::string> failure = enterPackageFolder(settings))
        return fail(BadUsage, *failure);
    return updateMachine(settings, options, deadline);
}

} // namespace

// Nothing that throws ends the host with an abort: what no check foresaw is a failure with its message.
int main(int argc, char **argv)
{
    keepRunningWhenOutputGoes();
    stopAfterTheFlashOnSignals();
    if (const std::optional<std::string> problem = holdStandardStreams())
        return fail(BadUsage, *problem);
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &error) {
        return fail(Failed, error.what());
    } catch (...) {
        return fail(Failed, "an unexpected error ended the run");
    }
}
