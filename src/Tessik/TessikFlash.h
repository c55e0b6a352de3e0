#pragma once

#include "src/Tessik/FlashRecords.h"
#include "src/Tessik/FlashedProcessors.h"
#include "src/Tessik/FlashTarget.h"
#include "src/Tessik/PellisComponent.h"

#include "core/Capability.h"
#include "core/Device.h"
#include "foundation/sys/Thread.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

// The flash engine: the update's options from the host's command line, the session status, and the
// flash targets that discovery finds. One object lives from the component's load to process end,
// registered as the session singleton (`createEngine`).
class TessikFlash : public PellisComponent {
public:
    TessikFlash();
    ~TessikFlash() override;

    // Parses the options and, when they are usable, opens the session. Answers the status: 0 or 4
    // after usable options, 7 after rejected ones, 5 after the help text (the status is then 4).
    int init(int argc, const char *const *argv);
    // True when the options are usable. The first argument is the program path.
    bool parseOptions(int argc, const char *const *argv);
    // Lets the next query run discovery again, from an empty target list.
    void reset() override;
    void getTargets(std::vector<FlashTarget> &targets) const { targets = flashTargets_; }
    std::vector<FlashTarget> &flashTargets() { return flashTargets_; }

    bool isDiscovered() const { return discovered_; }
    void setDiscovered(bool discovered) { discovered_ = discovered; }
    bool isDualDomain() const { return dualDomain_; }
    // Whether some device's discovery or read failed in the last discovery run.
    bool discoveryFailed() const { return discoveryFailed_; }
    // The processors of the product whose firmware revision the last discovery run could not read,
    // by product and place, in the order found.
    const std::vector<std::string> &unreadProcessors() const { return unreadProcessors_; }
    void setDualDomain(bool dualDomain) { dualDomain_ = dualDomain; }
    // One line for each processor that the last install flashed and that the last discovery run
    // found as another product, at another revision than the offered one, or not at all.
    const std::vector<std::string> &processorsAnsweringOtherwise() const { return answeringOtherwise_; }
    // The line for the host that names what failed the last install where the log names a device
    // (a processor that did not come back after its reset); empty when there is none.
    const std::string &installProblem() const { return installProblem_; }
    // The first step that fails the install names it for the host.
    void noteInstallProblem(const std::string &line)
    {
        if (installProblem_.empty())
            installProblem_ = line;
    }

    // Discovery once per session (until `reset`): reads the ROM image (status 7 when it cannot), then
    // runs discovery, whose answer is not passed on.
    void discover();
    // Brings the library up, walks the controllers that offer the processor flash and records
    // their targets, or writes the report in discovery mode: 0, 7 when the report cannot be opened,
    // or the first non-zero answer of a controller inspection.
    int runDiscovery();
    // The cabling of a controller's processors: 1 single domain, 2 dual domain, 0 not supported.
    int checkDomainConfiguration(const Core::DeviceList &seps);
    int inspectSingleDomain(const Core::DevicePtr &device);
    // One target per processor product behind the controller; always 0.
    int inspectEnclosures(const Core::DevicePtr &controller);
    // One target for the controller, flashed port by port; always 0.
    int inspectDualDomain(const Core::DevicePtr &controller);
    // A storage system's own array controller, compared, reported and flashed at once.
    int inspectStorageSystem(const Core::DevicePtr &storageSystem);
    // The first array controller at or below the device; null when there is none.
    static Core::DevicePtr findDevices(const Core::DevicePtr &device);
    // The array controller at or above the device; null when there is none.
    static Core::DevicePtr controllerAbove(Core::DevicePtr device);
    // 9 when the device does not offer the operation, else 0 whatever the perform answers.
    static int performOperation(const Core::DevicePtr &device, const char *name);

    // Discovers, then either closes the discovery report (status 4), lists the enclosure processors
    // found ("/q": nothing is flashed, and the status stays 4) or flashes the targets on the worker
    // thread within the thread runner's limit. A worker still running then, or one that ended by an
    // exception, gives status 9; so does an install while an earlier worker still runs, which
    // touches nothing else. Without a target the status stays as discovery left it. Options that
    // were rejected, or that asked for the help text, ask for no install: nothing is discovered or
    // flashed, and the status stays as they left it.
    void install();
    // Whether the worker of the last flash run is still running (past the time limit).
    bool isFlashRunning() const;
    // On the worker: the targets in order, up to the first that fails; answers the last answer, 0
    // without a target.
    int flashAll(const std::vector<FlashTarget> &targets);
    int flashTargets(const std::vector<FlashTarget> &targets);
    int flashTarget(const FlashTarget &target);
    int flashSep(const Core::DevicePtr &device, const std::string &productId);
    int flashSepsBehindController(const FlashTarget &target);
    int flashController(const Core::DevicePtr &controller);
    // The worker of the last flash run, kept while its thread may run; null before the first.
    sys::Thread *worker() const { return worker_.get(); }

    // Reads the whole file into the engine's ROM image: 0, or 7 with one console and one log line.
    // Anything but a regular file is refused without a read, and never waited on.
    int readRomImage(const std::string &fileName);
    // The line for the host that names the ROM image refused by the last read or flash, and why;
    // empty when it was not refused.
    static const std::string &romImageProblem();
    // The line for the host that names what refused options name; empty when there is none.
    static const std::string &optionsProblem();
    // Why the options were refused, as the engine said it; empty when they were not.
    static const std::string &optionsReason();
    // Keeps that line for the image: the file as it was looked for, and why, since the console's
    // lines may be silenced ("/s") or gone.
    static void noteUnusableImage(const std::string &fileName, const std::string &why);

    // Whether the product id begins with one of the "/t" ids; logs the answer.
    bool isApplicable(const std::string &productId) const;
    // The same, without a log line.
    static bool appliesTo(const std::string &productId);
    // The "/t" ids joined by ", ".
    static std::string applicableProductsText();
    static std::string enclosureModelName(const std::string &productId);

    // Decides for each flashable SEP below the device whether the ROM image applies and whether it
    // is to be flashed, records it in the enclosure and, in discovery mode, in the report. In
    // dual-domain mode only the SEPs on the port are taken, highest box first, and the unique ids
    // that the device's flash operation accepts go to the matched list. True when some SEP is to be
    // flashed and the flash may go ahead; always false in discovery mode.
    bool inspectSeps(const Core::DevicePtr &device, EnclosureInfo &enclosure, const std::string &port,
                     Core::DeviceList &seps, std::vector<std::string> &matchedIds);

    // The processors behind the controller whose revision or product id cannot be read and that
    // keep the run from knowing whether the controller's processors of the "/t" products need the
    // update.
    static std::vector<Core::DevicePtr> unidentifiedProcessors(const Core::DevicePtr &controller);

    // One printed line for each enclosure processor of the tree: its controller, product and
    // firmware revision.
    void listProcessors();

    // Only blanks count.
    static std::string trimSpaces(const std::string &text);
    static std::string getAttributeText(const Core::DevicePtr &device, const char *name, const std::string &fallback);
    static void logAttributeValue(const std::string &name, const std::string &value);
    static void logAttributes(const Core::DevicePtr &device);
    static void logAttribute(const Core::DevicePtr &device, const char *name);

private:
    // Applies one option; false when parsing stops (help shown, or an option that cannot be read).
    bool applyOption(char letter, const std::string &value, const char *programPath);
    bool checkFlashValues();
    // Refuses the options (status 7), saying why on standard error unless "/s" keeps it for the
    // host's one line; false, for the parse to answer.
    bool refuseOptions(const std::string &reason);
    int readOpenImage(int descriptor, const std::string &fileName);
    int refuseIrregularImage(const std::string &fileName, mode_t mode);
    void inspectSep(const Core::DevicePtr &sep, EnclosureInfo &enclosure, const Core::CapabilityPtr &acceptedIds,
                    std::vector<std::string> &matchedIds, float romVersion, float &minVersion, bool &any);
    bool backplaneAdvisory(float minVersion, float romVersion) const;
    static std::string processorPlace(const Core::DevicePtr &sep);
    // False the first time the processor is named in a discovery, true after.
    bool alreadyNoted(const Core::DevicePtr &sep);
    void noteUnreadVersion(const Core::DevicePtr &sep, const std::string &productId);
    void noteUnreadProductId(const Core::DevicePtr &sep);
    void noteUnknownToFlash(const Core::DevicePtr &sep, const std::string &productId);
    static bool unknownToFlash(const Core::DevicePtr &sep);
    // Logs and names those the inspection did not; how many were named.
    std::size_t noteUnidentifiedProcessors(const Core::DevicePtr &controller);
    void noteProcessorsAnsweringOtherwise(const Core::DevicePtr &root);
    // Inspects one controller whose processors may need the flash; a non-zero answer ends the discovery.
    int inspectController(const Core::DevicePtr &controller, const std::set<std::string> &failedControllers);
    int inspectDomains(const Core::DevicePtr &controller);
    // Whether any inspected processor is to be flashed.
    bool inspectUnits(const Core::DevicePtr &controller, PortInfo &portInfo);
    bool inspectPorts(const Core::DevicePtr &controller, PortInfo &portInfo);
    // Runs a worker over a copy of the targets and takes its answer once it has ended.
    void runWorker();
    // The processors that a target's flash takes: single domain, those of its product below its
    // controller; dual domain, those of the "/t" products on its ports.
    static Core::DeviceList processorsOf(const FlashTarget &target);
    static Core::DeviceList processorsOfProduct(const Core::DevicePtr &device, const std::string &productId);
    void noteDiscoveredProcessors();
    // For an install after an earlier one since the discovery, whose rediscovery may have left a
    // controller's device object emptied or its processors out of the tree: reads the tree again,
    // gives each target its controller as found now, and names each processor that the discovery
    // found and that is not there now. True when every one is there.
    bool findTargetsAgain();
    struct PortOutcome;
    PortOutcome flashPort(const Core::DevicePtr &controller, const std::string &port);
    bool rediscoverPort(const Core::DevicePtr &controller, const std::string &port, std::size_t firstWwid,
                        const std::vector<FlashedProcessors::Processor> &beforeReset);
    std::string notFoundAgain(const std::string &wwid, const std::string &port,
                              const std::vector<FlashedProcessors::Processor> &beforeReset);
    int flashStorageSystemUnits(const Core::DevicePtr &storageSystem, const std::string &name, float romVersion,
                                float controllerVersion);

    bool discovered_ = false;
    // The status that the options left, before any discovery or install, and whether they were used.
    int statusOfOptions_ = 0;
    bool optionsUsed_ = false;
    bool dualDomain_ = false;
    bool discoveryFailed_ = false;
    std::vector<std::string> unreadProcessors_;
    // The processors named in unreadProcessors_, each once.
    std::vector<Core::DevicePtr> notedProcessors_;
    std::vector<FlashTarget> flashTargets_;
    // The processors that the last install sent the image to, and what the discovery after it found.
    FlashedProcessors flashedProcessors_;
    // The processors of the targets as the discovery found them, and whether an install has run a
    // flash since.
    FlashedProcessors discoveredProcessors_;
    bool flashedSinceDiscovery_ = false;
    std::vector<std::string> answeringOtherwise_;
    std::string installProblem_;
    std::unique_ptr<sys::Thread> worker_;
};

// Makes the engine and registers it as the session singleton.
TessikFlash *createEngine();
// The registered engine; raises the assertion "SC_Ptr != 0" when none is registered.
TessikFlash &engine();

// "1.0.0.8 - Build local - Jan 18 2012 06:13:21".
extern const char engineVersionText[];

// The devices of the type at or below the root, depth first; with an operation name, only those
// that offer it.
Core::DeviceList devicesOfType(const Core::DevicePtr &root, const char *type, const char *operation = nullptr);

// Logs a device attribute in readable form ("NAME = VALUE"), or that it is not available.
void logDeviceAttribute(const Core::DevicePtr &device, const char *name);
