#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/ControllerPause.h"
#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/EngineText.h"
#include "src/Tessik/FlashSEPCtlr.h"
#include "src/Tessik/OperationResultReport.h"
#include "src/Tessik/RunThreads.h"

#include "core/Vocabulary.h"
#include "foundation/Clock.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "platform/process/StopRequests.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t flashLimitMs = 3600000;
// How long reset processors take to come back before the port is looked at again.
constexpr std::uint32_t resetSettleMs = 135000;

void addText(const Core::DeviceOperationPtr &operation, const char *name, const std::string &value)
{
    operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value.c_str()));
}

// The image travels as the decimal text of its full-width address and its length.
void addImage(const Core::DeviceOperationPtr &operation)
{
    const std::vector<std::uint8_t> &image = engineState().romImage;
    const std::string address = std::to_string(reinterpret_cast<std::uintptr_t>(image.data()));
    util::log("Setting buffer address to %s for %p", address.c_str(), static_cast<const void *>(image.data()));
    addText(operation, ATTR_NAME_BUFFER_ADDRESS, address);
    const std::string size = std::to_string(image.size());
    util::log("Setting Buffer size to %s", size.c_str());
    addText(operation, ATTR_NAME_BUFFER_SIZE, size);
}

void logDuration(const char *shortLine, const char *longFormat)
{
    const std::uint32_t duration = engineState().flashDuration;
    if (duration <= 10)
        util::log("%s", shortLine);
    else
        util::log(longFormat, durationText(duration).c_str());
}

// Runs the step; when it raises, resumes background activity before the exception goes on, so
// that no way out of a flash leaves the controller paused.
template <class Step>
auto resumingAfter(const Core::DevicePtr &controller, const Core::DeviceOperationPtr &operation, Step step)
{
    try {
        return step();
    } catch (...) {
        if (operation.get() != nullptr)
            resumeBackgroundActivity(controller, operation);
        throw;
    }
}

// A processor still coming back may not answer the first rediscovery; one that fails every time
// leaves the tree short of devices that later ports would then take for absent.
constexpr int rediscoveryAttempts = 3;

bool isSuccess(const Core::OperationReturn &result)
{
    return result.IsSuccess();
}

// Whether a reenumeration of the controller's subtree read every device.
bool reenumerateWhole(const Core::DevicePtr &controller)
{
    for (int attempt = 0; attempt < rediscoveryAttempts; ++attempt) {
        const Core::OperationReturnList results = controller->Reenumerate(Core::Device::ReenumeratePredicate());
        if (std::all_of(results.begin(), results.end(), isSuccess))
            return true;
    }
    util::log("Rediscovery of the controller failed");
    return false;
}

// How bad a flash answer is: a refusal before anything was sent ranks below a failed flash, which
// ranks below a critical one.
int severity(int answer)
{
    switch (answer) {
    case STATUS_NOTHING_FAILED:
        return 0;
    case STATUS_FLASH_FAILED:
        return 2;
    case STATUS_CRITICAL_FAILURE:
        return 3;
    default:
        return 1;
    }
}

// The worse of two flash answers; of two as bad, the first.
int worse(int kept, int next)
{
    return severity(next) > severity(kept) ? next : kept;
}

// Once some processors run the new image, a refusal for others is no longer an image or an option
// that could not be used: the machine has changed and the update is incomplete, so the run fails.
int afterFlashes(int answer, const std::vector<std::string> &flashed, const std::string &refused)
{
    if (flashed.empty() || severity(answer) != 1)
        return answer;
    std::string done;
    for (const std::string &part : flashed)
        done += (done.empty() ? "" : ", ") + part;
    util::log("The update is applied in part: %s flashed; the ROM image was refused for %s.",
              Common::printable(done).c_str(), Common::printable(refused).c_str());
    return STATUS_FLASH_FAILED;
}

// A run asked to stop between targets flashes none of the rest: the update is incomplete.
int afterStop(const std::string &next)
{
    util::log("Stopped on request: %s and the targets after them are not flashed.", Common::printable(next).c_str());
    return STATUS_FLASH_FAILED;
}

// How many processors a failed operation lists; a failure without a list counts as all of them.
std::size_t failuresIn(const Core::OperationReturn &result)
{
    if (result.IsSuccess())
        return 0;
    if (!result.HasAttribute(ATTR_NAME_OPERATION_RETURN_LIST))
        return SIZE_MAX;
    return result.GetAttributeValue(ATTR_NAME_OPERATION_RETURN_LIST).asOperationReturnList().size();
}

// The processors of a target, as the log names them.
std::string targetText(const FlashTarget &target)
{
    const std::string slot = TessikFlash::getAttributeText(target.device, ATTR_NAME_SLOT, "");
    const std::string controller = slot.empty() ? "the controller" : "the controller in slot " + slot;
    if (target.dualDomain)
        return "the processors behind " + controller;
    return TessikFlash::trimSpaces(target.name) + " behind " + controller;
}

} // namespace

struct TessikFlash::PortOutcome {
    int answer = STATUS_NOTHING_FAILED;
    bool flashed = false;
};

void TessikFlash::install()
{
    engine();
    // Options read only in part would flash what the host was told cannot be installed, or what a
    // report or the help text was asked for in place of.
    if (!optionsUsed_)
        return;
    // A worker still running from an earlier run flashes from the engine's image and state: nothing
    // may discover again or start a second worker under it.
    if (isFlashRunning()) {
        util::log("The SEP flash of an earlier run is still running: no second run is started");
        status_ = STATUS_FLASH_FAILED;
        return;
    }
    installProblem_.clear();
    discover();
    EngineState &state = engineState();
    if (state.discoveryMode) {
        // A report or an image that could not be used has left status 7, which stays: nothing was
        // written. A report that could not be written out fails the run. The completion line is
        // logged all the same. After a discovery that could not read every device the report would
        // list fewer processors than there are, or none: it is not written, and the run fails.
        if (discoveryFailed_ && state.reportOpen) {
            util::log("Discovery did not complete: no report is written, since it would leave out devices "
                      "that were not read.");
            discardDiscoveryReport();
            status_ = STATUS_FLASH_FAILED;
        }
        const bool opened = state.reportOpen;
        const bool written = closeDiscoveryReport();
        util::log("%s: Completed discovery: %s\n", "Quarn Storage Enclosure ROM Flash", timestampText().c_str());
        if (written)
            status_ = STATUS_NOTHING_TO_FLASH;
        else if (opened)
            status_ = STATUS_FLASH_FAILED;
        return;
    }
    // "/q" asks for the list of devices: whatever the install-status query found, nothing is
    // flashed. An image that could not be read left no discovery to list.
    if (listOnly_) {
        if (status_ != STATUS_NOT_USABLE)
            listProcessors();
        return;
    }
    if (flashedSinceDiscovery_ && !findTargetsAgain()) {
        status_ = STATUS_FLASH_FAILED;
        return;
    }
    runWorker();
    if (discoveryFailed_ && status_ == STATUS_NOTHING_FAILED) {
        util::log("Discovery did not complete: devices that were not found were not flashed.");
        status_ = STATUS_FLASH_FAILED;
    }
}

bool TessikFlash::isFlashRunning() const
{
    return worker_ != nullptr && worker_->isRunning();
}

void TessikFlash::runWorker()
{
    const bool anyTarget = !flashTargets_.empty();
    flashedProcessors_.clear();
    flashedSinceDiscovery_ = flashedSinceDiscovery_ || anyTarget;
    auto *worker = new FlashSEPCtlr(*this, flashTargets_);
    worker_.reset(worker);
    if (runThreads({worker}, "SEP Flash", flashLimitMs)) {
        // Without a target the status still says why nothing was found.
        if (anyTarget)
            status_ = worker->answer();
        return;
    }
    if (worker->isRunning())
        util::log("The SEP flash did not end within its time limit");
    else
        util::log("The SEP flash failed: it did not end normally");
    status_ = STATUS_FLASH_FAILED;
}

int TessikFlash::flashAll(const std::vector<FlashTarget> &targets)
{
    engine();
    // The record is on the disk before each pause: one write for the whole run, rather than one
    // wait for the disk per controller.
    std::vector<Core::DevicePtr> controllers;
    for (const FlashTarget &target : targets)
        controllers.push_back(target.device);
    recordPauses(controllers);
    // From the first pause to the last resume a request to stop the process waits for the flash in
    // progress and its resume; no further target is flashed after it. Until then nothing is paused
    // and a request ends the process at once: taken before the record's write, the hold would keep
    // a run that has flashed nothing going through its wait for the disk. A request between the
    // write and the hold leaves named controllers that run, which the next run resumes harmlessly.
    kernel::StopRequestHold hold;
    try {
        const int answer = flashTargets(targets);
        settlePauses();
        return answer;
    } catch (...) {
        settlePauses();
        throw;
    }
}

int TessikFlash::flashTargets(const std::vector<FlashTarget> &targets)
{
    std::vector<std::string> flashed;
    for (const FlashTarget &target : targets) {
        if (kernel::stopRequested())
            return afterStop(targetText(target));
        dualDomain_ = target.dualDomain;
        const int answer = target.dualDomain ? flashSepsBehindController(target) : flashTarget(target);
        if (answer != STATUS_NOTHING_FAILED)
            return afterFlashes(answer, flashed, targetText(target));
        flashed.push_back(targetText(target));
    }
    return STATUS_NOTHING_FAILED;
}

int TessikFlash::flashTarget(const FlashTarget &target)
{
    return flashSep(target.device, target.name.substr(0, EngineState::fixedTextLength));
}

int TessikFlash::flashSep(const Core::DevicePtr &device, const std::string &productId)
{
    util::log("Preparing to flash devices on the array controller...");
    if (!device->HasOperation(OPERATION_WRITE_FLASH_SEP_FIRMWARE)) {
        util::log("Device refused OPERATION_WRITE_FLASH...");
        return STATUS_NO_FLASH_OPERATION;
    }
    Core::DeviceOperationPtr operation = device->GetOperation(OPERATION_WRITE_FLASH_SEP_FIRMWARE);
    const Core::DeviceOperationPtr backgroundActivity = backgroundActivityOperation(device);
    // The flash operation pauses the controller; one that the engine cannot resume is not recorded.
    if (backgroundActivity.get() != nullptr && !recordPause(device))
        return STATUS_FLASH_FAILED;
    util::log("Setting PRODUCT_ID to %s", Common::printable(productId).c_str());
    addText(operation, ATTR_NAME_PRODUCT_ID, productId);
    addImage(operation);
    logDuration("Requesting flash...", "Requesting flash - this could take up to %s...\n");
    util::log("Requesting SEP flash.");
    // The processors that the operation takes, for the outcome read after the run.
    for (const Core::DevicePtr &sep : processorsOfProduct(device, productId))
        flashedProcessors_.add(sep);
    // The flash operation leaves background activity paused after a failure, and after a success
    // does not look at whether its resume was taken: the engine resumes either way, also when the
    // flash raised. A controller without the operation has nothing the engine could resume.
    const int answer = resumingAfter(device, backgroundActivity, [&] {
        const Core::OperationReturn result = device->Perform(operation);
        util::log("Flash complete.");
        return reportOperationResult(result, "SEP flash");
    });
    if (backgroundActivity.get() == nullptr)
        return answer;
    return worse(answer, resumeBackgroundActivity(device, backgroundActivity));
}

int TessikFlash::flashController(const Core::DevicePtr &controller)
{
    static constexpr char flashName[] = "OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE";
    util::log("Preparing to flash devices on the array controller...\n");
    if (!controller->HasOperation(flashName)) {
        util::log("Device refused OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE...");
        return STATUS_NO_FLASH_OPERATION;
    }
    Core::DeviceOperationPtr operation = controller->GetOperation(flashName);
    addImage(operation);
    // The controller flash pauses the controller and resumes it itself, naming a resume it refused.
    // The hold comes after the record's write, as for a flash run: nothing is paused before it.
    if (!recordPause(controller))
        return STATUS_FLASH_FAILED;
    kernel::StopRequestHold hold;
    logDuration("Requesting flash...", "Requesting flash - this could take up to %s...");
    util::log("Requesting array flash.");
    const Core::OperationReturn result = controller->Perform(operation);
    util::log("Flash complete.");
    if (!result.HasAttributeValue(ATTR_NAME_OPERATION_FAILURE_REASON,
                                  ATTR_VALUE_OPERATION_FAILURE_REASON_BACKGROUND_ACTIVITY_NOT_RESUMED))
        forgetPause(controller);
    return reportOperationResult(result, "array flash");
}

int TessikFlash::flashSepsBehindController(const FlashTarget &target)
{
    const Core::DevicePtr &controller = target.device;
    util::log("Preparing to flash devices on the array controller...");
    const Core::DeviceOperationPtr backgroundActivity = backgroundActivityOperation(controller);
    if (backgroundActivity.get() == nullptr) {
        util::log("Operation not supported!: Disable Background activity and hot plug events on controller");
        util::log("Not continuing with SEP flash");
        return STATUS_FLASH_FAILED;
    }
    if (!recordPause(controller))
        return STATUS_FLASH_FAILED;
    const bool paused = resumingAfter(controller, backgroundActivity, [&] {
        return setBackgroundActivity(controller, backgroundActivity, ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE)
            .IsSuccess();
    });
    if (!paused) {
        util::log("Operation failed: Disable Background activity and Hotplug events on controller");
        util::log("Not continuing with SEP flash");
        // A refused pause may still have paused the controller.
        resumeBackgroundActivity(controller, backgroundActivity);
        return STATUS_FLASH_FAILED;
    }
    util::log("Disabled Background activity & Hotplug events on controller");
    // Every port is flashed even when an earlier one failed, and the answer keeps the worst
    // port's: a later port's success must not hide an earlier port's failure.
    bool flashed = false;
    std::vector<std::string> flashedPorts;
    std::string refusedPorts;
    int answer = resumingAfter(controller, backgroundActivity, [&] {
        int worst = target.ports.empty() ? STATUS_FLASH_FAILED : STATUS_NOTHING_FAILED;
        for (const std::string &port : target.ports) {
            const PortOutcome outcome = flashPort(controller, port);
            worst = worse(worst, outcome.answer);
            flashed = flashed || outcome.flashed;
            if (outcome.flashed && outcome.answer == STATUS_NOTHING_FAILED)
                flashedPorts.push_back("the processors on port " + port);
            else if (severity(outcome.answer) == 1)
                refusedPorts += (refusedPorts.empty() ? "those on port " : ", port ") + port;
        }
        return afterFlashes(worst, flashedPorts, refusedPorts);
    });
    answer = worse(answer, resumeBackgroundActivity(controller, backgroundActivity));
    if (flashed && answer == STATUS_NOTHING_FAILED)
        util::log("Flash Completed Sucessfully.");
    return answer;
}

TessikFlash::PortOutcome TessikFlash::flashPort(const Core::DevicePtr &controller, const std::string &port)
{
    EngineState &state = engineState();
    if (!controller->HasOperation(OPERATION_WRITE_FLASH_SEP_FIRMWARE))
        return {STATUS_FLASH_FAILED, false};
    EnclosureInfo enclosure;
    enclosure.port = getAttributeText(controller, ATTR_NAME_ACTIVE_PATH_PORT, "");
    enclosure.box = getAttributeText(controller, ATTR_NAME_ACTIVE_PATH_BOX, "");
    Core::DeviceList seps;
    std::vector<std::string> matchedIds;
    const std::size_t firstWwid = state.expectedWwids.size();
    // A port that needs nothing leaves the other ports to be flashed.
    if (!inspectSeps(controller, enclosure, port, seps, matchedIds) || !enclosure.needsFlash)
        return {};
    Core::DeviceOperationPtr operation = state.currentOperation;
    for (const std::string &id : matchedIds)
        addText(operation, ATTR_NAME_UNIQUE_ID, id);
    // What the port's processors are before the flash: the outcome is read over those it takes, and
    // one that does not come back is named as it was.
    std::vector<FlashedProcessors::Processor> beforeReset;
    for (const Core::DevicePtr &sep : seps) {
        beforeReset.push_back(FlashedProcessors::of(sep));
        if (std::find(matchedIds.begin(), matchedIds.end(), sep->GetUniqueId().c_str()) != matchedIds.end())
            flashedProcessors_.add(sep);
    }
    addImage(operation);
    const std::string shownPort = Common::printable(port);
    char shortLine[160];
    std::snprintf(shortLine, sizeof shortLine, "Requesting flash for SEPs in port: %s ...", shownPort.c_str());
    // The port is text in the long line's format, never a conversion of it.
    std::string longFormat = "Requesting flash for SEPs in port: ";
    for (const char c : shownPort)
        longFormat += c == '%' ? std::string("%%") : std::string(1, c);
    logDuration(shortLine, (longFormat + " - this could take up to %s...").c_str());
    util::log("Requesting SEP flash for SEPs in port: %s.", shownPort.c_str());
    operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE,
                           Core::AttributeValue(0));
    const Core::OperationReturn result = controller->Perform(operation);
    const int flash = reportOperationResult(result, "SEP flash");
    // The operation lists only the processors that failed: a refusal of fewer than it was given
    // means that the others took the image.
    const std::size_t failed = failuresIn(result);
    if (flash == STATUS_NOT_USABLE && failed < matchedIds.size()) {
        util::log("The update is applied in part: %zu of the %zu processors on port %s flashed; the ROM image was "
                  "refused for the others.",
                  matchedIds.size() - failed, matchedIds.size(), shownPort.c_str());
        return {STATUS_FLASH_FAILED, true};
    }
    if (flash != STATUS_NOTHING_FAILED)
        return {flash, true};
    util::log("Restarting the Devices...\n");
    for (const Core::DevicePtr &sep : seps) {
        if (!sep->HasOperation(OPERATION_WRITE_RESET_SEP))
            continue;
        const Core::OperationReturn reset = sep->Perform(sep->GetOperation(OPERATION_WRITE_RESET_SEP));
        // A processor that was not reset may not run the new image: the port has failed.
        if (!reset.IsSuccess())
            return {reportOperationResult(reset, "SEP reset"), true};
    }
    if (!rediscoverPort(controller, port, firstWwid, beforeReset))
        return {STATUS_FLASH_FAILED, true};
    util::log("Device Reboot Successful");
    return {STATUS_NOTHING_FAILED, true};
}

// Whether every processor inspected on the port came back after the reset: each one's WWID is
// found again among the controller's flashable processors, behind whichever port it answers now (the
// cabling may fail over across its reset); what it runs is read in the discovery after the run. Each
// one that is not found is named, in the log and in the line for the host.
bool TessikFlash::rediscoverPort(const Core::DevicePtr &controller, const std::string &port, std::size_t firstWwid,
                                 const std::vector<FlashedProcessors::Processor> &beforeReset)
{
    Common::sleep(resetSettleMs);
    if (!reenumerateWhole(controller)) {
        if (installProblem_.empty())
            installProblem_ = "The controller could not be read again after the reset of the processors on port " +
                              Common::printable(port) + ": see the log above";
        return false;
    }
    std::set<std::string> found;
    for (const Core::DevicePtr &sep :
         devicesOfType(controller, ATTR_VALUE_TYPE_SEP, OPERATION_WRITE_FLASH_SEP_FIRMWARE))
        found.insert(getAttributeText(sep, ATTR_NAME_WWID, ""));
    const std::vector<std::string> &expected = engineState().expectedWwids;
    std::vector<std::string> missing;
    for (auto wwid = expected.begin() + static_cast<std::ptrdiff_t>(firstWwid); wwid != expected.end(); ++wwid) {
        if (found.count(*wwid) == 0)
            missing.push_back(notFoundAgain(*wwid, port, beforeReset));
    }
    if (!missing.empty() && installProblem_.empty())
        installProblem_ = FlashedProcessors::firstOf(missing, "the log above");
    return missing.empty();
}

// Names the processor with the WWID as it was before the reset, in the log; answers the line.
std::string TessikFlash::notFoundAgain(const std::string &wwid, const std::string &port,
                                       const std::vector<FlashedProcessors::Processor> &beforeReset)
{
    FlashedProcessors::Processor missing;
    missing.wwid = wwid;
    missing.port = port;
    const auto known = std::find_if(beforeReset.begin(), beforeReset.end(),
                                    [&](const FlashedProcessors::Processor &p) { return p.wwid == wwid; });
    if (known != beforeReset.end())
        missing = *known;
    const std::string line =
        Common::printable(FlashedProcessors::name(missing)) + " was not found again after its reset";
    util::log("%s.", line.c_str());
    return line;
}
