#include "src/Tessik/ControllerPause.h"

#include "src/Tessik/FittedLines.h"
#include "src/Tessik/PausedControllerRecord.h"
#include "src/Tessik/TessikFlash.h"
#include "src/Tessik/EngineStatus.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "operations/flash/FlashVocabulary.h"
#include "platform/files/WindowsPath.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A controller left paused stops rebuilding and watching its drives: a resume that fails is tried
// again before the run gives up on it.
constexpr int resumeAttempts = 3;

void addText(const Core::DeviceOperationPtr &operation, const char *name, const char *value)
{
    operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value));
}

// The controller as the log names it: its slot, when it has one, and its unique id.
std::string controllerText(const Core::DevicePtr &controller, const std::string &uniqueId)
{
    const std::string slot = TessikFlash::getAttributeText(controller, ATTR_NAME_SLOT, "");
    return Common::printable((slot.empty() ? "" : "in slot " + slot + " ") + "(" + uniqueId + ")");
}

// What the record is for, said before what the user can do about it.
constexpr char recordPurpose[] = "The record of paused controllers names the controllers whose background activity an "
                                 "update paused and has not seen resumed, so that a later run resumes them; ";

// What the user can do, after what the record is for.
constexpr char mayBeRemoved[] = "once the controllers it names run normally, it can be removed.";
constexpr char removingLetsItGoOn[] = "once the controllers it names run normally, removing it lets the update go on.";
constexpr char nothingToDo[] = "nothing needs doing about a controller that a run resumed.";
constexpr char keepIt[] = "a later run tries the resume again: keep it until the controllers it names run normally.";

std::string ownerText(std::optional<uid_t> owner)
{
    if (!owner)
        return "the user it belongs to";
    return *owner == 0 ? "root" : "user " + std::to_string(*owner);
}

void logFitted(const std::string &text)
{
    for (const std::string &line : fittedlines::fitted(text))
        util::log("%s", line.c_str());
}

// The text as fitted lines, each with its line feed, for the console.
std::string fittedText(const std::string &text)
{
    std::string lines;
    for (const std::string &line : fittedlines::fitted(text))
        lines += line + "\n";
    return lines;
}

// A line about the record, followed by what it is for and what the user can do, on a line of its
// own; each built to fit the log's lines.
void logAboutRecord(const std::string &line, const std::string &whatToDo)
{
    logFitted(line);
    logFitted(recordPurpose + whatToDo);
}

std::string joinedPaths(const std::vector<std::string> &paths)
{
    std::string text;
    for (const std::string &path : paths)
        text += (text.empty() ? "" : " and ") + fittedlines::pathWord(path);
    return text;
}

// After a resume that went through: a place that cannot take the controller out says so, since a
// later run resumes it again.
void takeOut(const Core::DevicePtr &controller)
{
    const std::string uniqueId = controller->GetUniqueId().c_str();
    for (const PausedControllerRecord::Problem &stillNaming : engine().pausedControllers().remove(uniqueId)) {
        const std::string why = stillNaming.owner ? "it is " + ownerText(stillNaming.owner) +
                                                        "'s, which this run reads but never writes. A run as " +
                                                        ownerText(stillNaming.owner) + " takes it out."
                                                  : Common::printable(stillNaming.reason) +
                                                        ". A later run resumes it again.";
        logAboutRecord("The record of paused controllers " + fittedlines::pathWord(stillNaming.path) +
                           " still names the controller " + controllerText(controller, uniqueId) +
                           " after its resume: " + why,
                       mayBeRemoved);
    }
}

// Whether the controller took the resume, within the attempts.
bool resumed(const Core::DevicePtr &controller, const Core::DeviceOperationPtr &operation)
{
    for (int attempt = 0; attempt < resumeAttempts && operation.get() != nullptr; ++attempt) {
        if (setBackgroundActivity(controller, operation, ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE).IsSuccess()) {
            takeOut(controller);
            return true;
        }
    }
    return false;
}

Core::DevicePtr controllerWithId(const Core::DevicePtr &root, const std::string &uniqueId)
{
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, Core::AttributeValue(uniqueId.c_str())));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// Who named the controller in the record (the paths, when given) and what the run knows of that run.
// A run of this user that named it has ended: runs of one user on one log folder are kept apart. A run
// of another user may still be flashing; the controller is resumed all the same, which does no harm.
std::string namedBy(const PausedControllerRecord::Named &named, const std::string &paths)
{
    const std::string record = "the record of paused controllers" + (paths.empty() ? "" : " " + paths);
    if (named.owner)
        return "which a run as " + ownerText(named.owner) + " named in " + record + " and has not taken out";
    return "which an earlier run named in " + record + " and ended before resuming";
}

// The run may also have ended before its pause, or the controller may have been resumed since.
void resumeNamed(const Core::DevicePtr &root, const PausedControllerRecord::Named &named)
{
    const std::string &uniqueId = named.uniqueId;
    const Core::DevicePtr controller = controllerWithId(root, uniqueId);
    if (controller.get() == nullptr) {
        logAboutRecord("The controller (" + Common::printable(uniqueId) + "), " +
                           namedBy(named, joinedPaths(named.paths)) + ", is not found: a later run resumes it.",
                       keepIt);
        return;
    }
    if (resumed(controller, backgroundActivityOperation(controller))) {
        logAboutRecord("Resumed background activity and hot-plug events on the controller " +
                           controllerText(controller, uniqueId) + ", " + namedBy(named, "") + ".",
                       nothingToDo);
        return;
    }
    logAboutRecord("Operation failed: Enable Background activity and Hotplug events on the controller " +
                       controllerText(controller, uniqueId) + ", " + namedBy(named, "") +
                       ": a later run tries again.",
                   keepIt);
}

// Who can resume what a record names that this run passed over: its user, and root for a record
// that is no link (root follows no other user's link either); a run that may open more files, where
// this one could not look into it.
std::string passedOverRemedy(const PausedControllerRecord::Problem &passedOver)
{
    if (passedOver.noDescriptor)
        return "a run that may open more files reads it and resumes the controllers it names.";
    const std::optional<uid_t> owner = passedOver.owner;
    const std::string also = owner && *owner != 0 ? " or as root" : "";
    return "a run as " + ownerText(owner) + also + " resumes the controllers it names.";
}

// A sentence that the host's line goes on after.
std::string clause(const std::string &sentence)
{
    return sentence.ends_with('.') ? sentence.substr(0, sentence.size() - 1) : sentence;
}

// Why nothing may be paused.
std::string refusalText(const PausedControllerRecord::Refusal &refusal)
{
    const PausedControllerRecord::Problem &first = refusal.problems.front();
    const std::string path = fittedlines::pathWord(first.path);
    switch (refusal.obstacle) {
    case PausedControllerRecord::Obstacle::Unreadable:
        return path + " cannot be read: " + Common::printable(first.reason);
    case PausedControllerRecord::Obstacle::NoPlace:
    case PausedControllerRecord::Obstacle::NoDrive:
        break;
    }
    return "cannot be written at its place: " + path + ": " + Common::printable(first.reason);
}

// What lets the update go on.
std::string refusalRemedy(const PausedControllerRecord::Refusal &refusal)
{
    const PausedControllerRecord::Problem &first = refusal.problems.front();
    switch (refusal.obstacle) {
    case PausedControllerRecord::Obstacle::Unreadable:
        return removingLetsItGoOn;
    case PausedControllerRecord::Obstacle::NoDrive:
        return "the update goes on with the drive root setting KIVA_DRIVE_ROOT naming a folder that this user can "
               "write (it is now " +
               fittedlines::pathWord(files::driveRoot()) + "): every later run with that drive root looks for it there.";
    case PausedControllerRecord::Obstacle::NoPlace:
        break;
    }
    return "the update goes on once the folder " +
           fittedlines::pathWord(std::filesystem::path(first.path).parent_path().string()) +
           " takes it: every later run looks for it there.";
}

} // namespace

Core::DeviceOperationPtr backgroundActivityOperation(const Core::DevicePtr &controller)
{
    if (!controller->HasOperation(OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE))
        return Core::DeviceOperationPtr();
    return controller->GetOperation(OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE);
}

Core::OperationReturn setBackgroundActivity(const Core::DevicePtr &controller,
                                            const Core::DeviceOperationPtr &operation, const char *state)
{
    addText(operation, ATTR_NAME_BACKGROUND_ACTIVITY_STATE, state);
    addText(operation, ATTR_NAME_DISABLE_HOTPLUG_EVENTS, ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    return controller->Perform(operation);
}

bool recordPause(const Core::DevicePtr &controller)
{
    const std::optional<PausedControllerRecord::Refusal> refusal =
        engine().pausedControllers().add(controller->GetUniqueId().c_str());
    if (!refusal)
        return true;
    const std::string line = "Not continuing with the flash: the record of paused controllers " +
                             refusalText(*refusal) + ". The controller's background activity is not paused.";
    const std::string whatToDo = refusalRemedy(*refusal);
    logAboutRecord(line, whatToDo);
    // The host's closing line says why, and what lets the update go on, also where no log is read
    // ("/s", a scheduled job).
    engine().noteInstallProblem(fittedlines::unmarked(
        "the flash stopped before a pause: the record of paused controllers " + refusalText(*refusal) + "; " +
        clause(whatToDo)));
    // Also on the console: where the record cannot be written (a full disk), the log's writes may
    // fail too. Where no file took the log, its lines are on the console already.
    if (engine().engineLogKept())
        engine().print("%s%s", fittedText(line).c_str(), fittedText(recordPurpose + whatToDo).c_str());
    return false;
}

void recordPauses(const std::vector<Core::DevicePtr> &controllers)
{
    std::vector<std::string> uniqueIds;
    for (const Core::DevicePtr &controller : controllers)
        uniqueIds.emplace_back(controller->GetUniqueId().c_str());
    engine().pausedControllers().beginRun(uniqueIds);
}

void settlePauses()
{
    for (const PausedControllerRecord::Problem &stillNaming : engine().pausedControllers().endRun()) {
        logAboutRecord("The record of paused controllers " + fittedlines::pathWord(stillNaming.path) +
                           " still names controllers that this run resumed or did not pause: " +
                           Common::printable(stillNaming.reason) + ". A later run resumes them again.",
                       mayBeRemoved);
    }
}

void forgetPause(const Core::DevicePtr &controller)
{
    takeOut(controller);
}

int resumeBackgroundActivity(const Core::DevicePtr &controller, const Core::DeviceOperationPtr &operation)
{
    if (resumed(controller, operation)) {
        util::log("Enabled Background activity and Hotplug events on controller");
        return STATUS_NOTHING_FAILED;
    }
    util::log("Operation failed: Enable Background activity and Hotplug events on controller after SEP flash");
    return STATUS_FLASH_FAILED;
}

void readRecordAhead()
{
    engine().pausedControllers().readAhead();
}

void resumeControllersNamed(const Core::DevicePtr &root)
{
    const PausedControllerRecord::Reading record = engine().pausedControllers().read();
    for (const PausedControllerRecord::Problem &unreadable : record.unreadable) {
        const std::string line = "The record of paused controllers " + fittedlines::pathWord(unreadable.path) +
                                 " cannot be read: " + Common::printable(unreadable.reason) + ".";
        // Another user's record is only read to resume what it names: it is theirs to mend.
        if (unreadable.owner) {
            logAboutRecord(line + " It is " + ownerText(unreadable.owner) +
                               "'s: this run does not resume the controllers it names.",
                           "a run as " + ownerText(unreadable.owner) + " says what to do about it.");
            continue;
        }
        logAboutRecord(line + " The controllers it names are not resumed, and no flash pauses a controller while it "
                              "is there.",
                       removingLetsItGoOn);
    }
    for (const PausedControllerRecord::Problem &passedOver : record.passedOver) {
        logAboutRecord("The record of paused controllers " + fittedlines::pathWord(passedOver.path) +
                           " is passed over: " + Common::printable(passedOver.reason) +
                           ". This run neither reads nor replaces it.",
                       passedOverRemedy(passedOver));
    }
    for (const PausedControllerRecord::Named &named : record.named)
        resumeNamed(root, named);
}
