/*
 * Plays the part of a device library: it answers calls from an in-memory fleet and logs each call
 * with its result. A call starts a LogEntry, resolves its handle in the fleet, lets an injected
 * fault answer first, does its work and leaves through logged(). Device requests go through
 * control(), which decodes the caller's record, finds the target, runs hooks, faults and latency,
 * and has respond() pick a scripted reply or a registered responder. The fleet is shared by
 * pointer, so a call keeps the one it began with while another is loaded. Latency, saved state and
 * the fleet pointer each have their own mutex, and a device's model is guarded by that device's.
 */
#include "platform/ostrel/Simulator.h"

#include "platform/ostrel/AccessKeyField.h"
#include "platform/ostrel/BackgroundActivity.h"
#include "platform/ostrel/ControllerFlash.h"
#include "platform/ostrel/BusParameters.h"
#include "platform/ostrel/CacheCommands.h"
#include "platform/ostrel/ControllerIdentity.h"
#include "platform/ostrel/ControllerParameters.h"
#include "platform/ostrel/ControllerScsi.h"
#include "platform/ostrel/DriveScsi.h"
#include "platform/ostrel/ExternalControllerScsi.h"
#include "platform/ostrel/ControllerStatusReplies.h"
#include "platform/ostrel/DefaultFleet.h"
#include "platform/ostrel/Exchange.h"
#include "platform/ostrel/FleetLoader.h"
#include "platform/ostrel/FleetState.h"
#include "platform/ostrel/HostAccessCommands.h"
#include "platform/ostrel/HostAccessWrites.h"
#include "platform/ostrel/LogicalDriveReplies.h"
#include "platform/ostrel/LogicalDriveCommands.h"
#include "platform/ostrel/LogicalDriveWrites.h"
#include "platform/ostrel/MirrorSplitWrites.h"
#include "platform/ostrel/DriveErase.h"
#include "platform/ostrel/MnpDelayCommand.h"
#include "platform/ostrel/MnpStatistics.h"
#include "platform/ostrel/PhysicalDeviceIdentify.h"
#include "platform/ostrel/RedundancyCommands.h"
#include "platform/ostrel/SpecialInquiry.h"
#include "platform/ostrel/RequestRecord.h"
#include "platform/ostrel/ScsiCodes.h"
#include "platform/ostrel/LogicalDriveMediaCommands.h"
#include "platform/ostrel/SepConfigurationMode.h"
#include "platform/ostrel/ControllerMaintenance.h"
#include "platform/ostrel/EraseRequests.h"
#include "platform/ostrel/SepScsi.h"
#include "platform/ostrel/TapeModeSelect.h"
#include "platform/ostrel/SetCommandRecords.h"
#include "platform/ostrel/SurfaceCommands.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace OstrelSim {
namespace {

// The entry stays a local of the calling thread until logged() moves it into the log, so the
// helpers in between fill in more fields without a lock.
LogEntry startEntry(Function function, void *handle, uint32_t code, uint32_t index = 0)
{
    LogEntry entry;
    entry.function = function;
    entry.handle = handle;
    entry.code = code;
    entry.index = index;
    entry.thread = std::this_thread::get_id();
    return entry;
}

// The decoded request as the log keeps it.
void describe(LogEntry &entry, const Request &request)
{
    entry.opcode = request.opcode;
    entry.parameter = request.parameter;
    entry.bmicIndex = request.index;
    entry.tag = request.tag;
    entry.requestWord = request.requestWord;
    entry.cdb.assign(request.cdb.begin(), request.cdb.end());
    // ACCESS CONTROL IN and OUT carry the access key in CDB bytes 2-9; the log never keeps it.
    if ((request.opcode == kAccessControlIn || request.opcode == kAccessControlOut) && entry.cdb.size() > 2) {
        // The end is cut to the CDB's size: a 16-byte CDB has bytes 2 to 9 zeroed, one of 6 bytes
        // only bytes 2 to 5.
        std::fill(entry.cdb.begin() + 2, entry.cdb.begin() + std::min<std::size_t>(10, entry.cdb.size()), 0);
    }
    // Only a pass-through names a device behind the controller; for other requests the entry's
    // address keeps its default.
    if (request.kind == RequestKind::PassThrough)
        entry.address = request.address;
    entry.dataLength = request.dataLength;
    entry.senseLength = request.senseLength;
}

// These two directions need a device that allows them; control() refuses them on others with
// NOT_SUPPORTED.
bool isControllerDirection(uint32_t direction)
{
    return direction == OSTREL_DIRECTION_CONTROLLER_OUT || direction == OSTREL_DIRECTION_CONTROLLER_NONE;
}

// The request lengths of the codes that carry data to a controller.
std::optional<uint32_t> setLength(uint32_t code)
{
    // The value is an exact length, not a minimum. An empty result also serves as "unknown code",
    // which writeInfo() reports as NOT_SUPPORTED rather than as a bad length.
    switch (code) {
    case OSTREL_SET_RESCAN:
        return 10;
    case OSTREL_SET_LOGICAL_DRIVES_CHANGED:
        return 2;
    default:
        return std::nullopt;
    }
}

// A WRITE BUFFER transfer that carries firmware to a SEP.
bool isDownload(const Request &request, const Device &target)
{
    constexpr uint8_t kWriteBuffer = 0x3B;
    // All four conditions count: a WRITE BUFFER that moves no data out, or one sent to another
    // kind of device, leaves the download counters alone.
    return target.kind == DeviceKind::Sep && request.isScsi() && request.opcode == kWriteBuffer &&
           request.movesDataOut();
}

// The index-th child that is attached, or null.
Device *attachedChild(const std::vector<Device *> &children, uint32_t index)
{
    // Detached children do not use up an index, so a caller sees no gap. With A detached and B and
    // C attached, index 0 gives B, 1 gives C and 2 gives null, which ends the enumeration.
    for (Device *child : children) {
        if (!child->reachable())
            continue;
        if (index-- == 0)
            return child;
    }
    return nullptr;
}

// Tells whether a kind of device takes a code at all. Controllers and remote devices pass every
// code here, so unknown codes have to be caught by setLength(), which writeInfo() asks first.
bool acceptsSet(uint32_t code, DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::ArrayController:
    case DeviceKind::RemoteDevice:
        return true;
    case DeviceKind::HostBusAdapter:
        return code == OSTREL_SET_RESCAN;
    case DeviceKind::LogicalDrive:
        return code == OSTREL_SET_LOGICAL_DRIVES_CHANGED;
    default:
        return false;
    }
}

} // namespace

Simulator &Simulator::instance()
{
    // Never destroyed: a thread that is still running at exit may yet call the library.
    static Simulator *simulator = new Simulator;
    return *simulator;
}

Simulator::Simulator()
{
    // Each call registers handlers in the table that respond() searches by device kind, request
    // family and opcode. An opcode that none of them registers is answered as an invalid command,
    // so a new group of commands must be added here to be reached. The table is filled before
    // instance() can hand the object to any thread.
    addControllerParameters(responders_);
    addCacheCommands(responders_);
    addMnpDelayCommand(responders_);
    addRedundancyCommands(responders_);
    addSurfaceCommands(responders_);
    addControllerIdentity(responders_);
    addControllerStatusReplies(responders_);
    addBusParameters(responders_);
    addPhysicalDeviceIdentify(responders_);
    addMnpStatistics(responders_);
    addDriveErase(responders_);
    addSpecialInquiry(responders_);
    addLogicalDriveReplies(responders_);
    addLogicalDriveCommands(responders_);
    addLogicalDriveWrites(responders_);
    addMirrorSplitWrites(responders_);
    addBackgroundActivity(responders_);
    addControllerFlash(responders_);
    addControllerScsi(responders_);
    addHostAccessCommands(responders_);
    addHostAccessWrites(responders_);
    addSepScsi(responders_);
    addSepConfigurationMode(responders_);
    addLogicalDriveMedia(responders_);
    addTapeModeSelect(responders_);
    addExternalControllerScsi(responders_);
    addDriveScsi(responders_);
    addControllerMaintenance(responders_);
    addEraseRequests(responders_);
}

// The built-in fleet is parsed when a call first needs it: a reset that a fleet of the caller's own
// follows, as in most test scenes, does not spend a parse on it.
std::shared_ptr<Fleet> Simulator::fleet() const
{
    // The lock is held through the parse, so two threads that both make the first call get the
    // same fleet instead of one each. Callers should keep the returned pointer for as long as they
    // use a Device from it, since a replacement may drop the simulator's own reference at any
    // moment.
    std::lock_guard lock(fleetMutex_);
    if (!fleet_)
        fleet_ = FleetLoader::parse(defaultFleetDescription());
    return fleet_;
}

// Calls in progress finish on the fleet they hold. A null fleet is allowed and makes the next
// fleet() parse the built-in one.
void Simulator::replaceFleet(std::shared_ptr<Fleet> fleet)
{
    std::lock_guard lock(fleetMutex_);
    fleet_ = std::move(fleet);
}

// Looks a handle up for a call and notes the device's name in its log entry. The result points
// into the fleet, so the caller must hold the shared pointer while using it. On null the entry
// keeps no device name, and callers answer INVALID_HANDLE.
Device *Simulator::reached(LogEntry &entry, const Fleet &fleet, void *handle)
{
    Device *device = fleet.byHandle(handle);
    // A detached device answers as a handle the library no longer knows.
    if (device == nullptr || !device->reachable())
        return nullptr;
    entry.device = device->name;
    return device;
}

// Must be the last use of the entry, which is moved into the log here. Callers may write
// logged(entry, helper(entry, ...)): the helper runs before this body, so the fields it fills in
// are already there when the entry is added.
uint32_t Simulator::logged(LogEntry &entry, uint32_t result)
{
    entry.result = result;
    log.add(std::move(entry));
    return result;
}

// A fault whose library status is SUCCESS does not count here, so the call goes on as usual.
// control() takes its faults itself because it also needs their SCSI status, sense, command status
// and sense length.
std::optional<uint32_t> Simulator::injectedStatus(const CallSite &site)
{
    std::optional<Fault> fault = faults.take(site);
    if (!fault || fault->libraryStatus == OSTREL_STATUS_SUCCESS)
        return std::nullopt;
    return fault->libraryStatus;
}

uint32_t Simulator::initStatus()
{
    LogEntry entry = startEntry(Function::InitStatus, nullptr, 0);
    if (auto status = injectedStatus({Function::InitStatus}))
        return logged(entry, *status);
    return logged(entry, ready_ ? OSTREL_STATUS_SUCCESS : OSTREL_STATUS_NOT_READY);
}

uint32_t Simulator::openObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1,
                               uint32_t reserved2)
{
    LogEntry entry = startEntry(Function::OpenObject, parent, objectClass);
    entry.reserved1 = reserved1;
    entry.reserved2 = reserved2;
    if (handle == nullptr)
        return logged(entry, OSTREL_STATUS_INVALID_PARAMETER);
    *handle = nullptr;
    // The output was cleared first, so a caller finds a null handle after any failure from here
    // on. The null check comes before the fault lookup, so a call refused for its arguments does
    // not take a fault.
    if (auto status = injectedStatus({Function::OpenObject, {}, {}, objectClass})) {
        return logged(entry, *status);
    }
    // Only the top-level classes open, and they have no parent.
    if (parent != nullptr)
        return logged(entry, OSTREL_STATUS_NOT_SUPPORTED);
    return logged(entry, fleet()->open(objectClass, *handle));
}

uint32_t Simulator::enumObject(void *parent, uint32_t childClass, uint32_t index, void **child, uint32_t reserved1,
                               uint32_t reserved2)
{
    LogEntry entry = startEntry(Function::EnumObject, parent, childClass, index);
    entry.reserved1 = reserved1;
    entry.reserved2 = reserved2;
    return logged(entry, enumerate(entry, parent, childClass, index, child));
}

// Does the work of enumObject() and returns the status for the log. A parent may be an object that
// openObject() opened or a device handle from an earlier enumeration.
uint32_t Simulator::enumerate(LogEntry &entry, void *parent, uint32_t childClass, uint32_t index, void **child)
{
    if (child == nullptr)
        return OSTREL_STATUS_INVALID_PARAMETER;
    *child = nullptr;
    std::shared_ptr<Fleet> current = fleet();
    // Opened objects are tried first and skip the reachable() test; other handles go through
    // reached(), where a detached device is refused.
    Device *device = current->opened(parent);
    if (device != nullptr)
        entry.device = device->name;
    else
        device = reached(entry, *current, parent);
    if (device == nullptr)
        return OSTREL_STATUS_INVALID_HANDLE;
    // Injection waits until the parent is resolved, because a fault can be matched by device name;
    // a bad handle is therefore answered before any fault.
    if (auto status = injectedStatus({Function::EnumObject, device->name, {}, childClass, index})) {
        return *status;
    }
    // A controller's configuration writes add logical drives to its children under its lock.
    std::lock_guard lock(device->mutex);
    // A class the device has no entry for is NOT_SUPPORTED, while a known class with too few
    // attached children is NO_MORE_OBJECTS. Callers counting up from index 0 stop on the second.
    auto children = device->children.find(childClass);
    if (children == device->children.end())
        return OSTREL_STATUS_NOT_SUPPORTED;
    Device *found = attachedChild(children->second, index);
    if (found == nullptr)
        return OSTREL_STATUS_NO_MORE_OBJECTS;
    *child = found->handle;
    return OSTREL_STATUS_SUCCESS;
}

// The index goes into the log only; the record is chosen by infoType alone.
uint32_t Simulator::getObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer, uint32_t *length)
{
    LogEntry entry = startEntry(Function::GetObjectInfo, handle, infoType, index);
    return logged(entry, readInfo(entry, handle, infoType, buffer, length));
}

uint32_t Simulator::readInfo(LogEntry &entry, void *handle, uint32_t infoType, void *buffer, uint32_t *length)
{
    if (buffer == nullptr || length == nullptr)
        return OSTREL_STATUS_INVALID_PARAMETER;
    entry.length = *length;
    std::shared_ptr<Fleet> current = fleet();
    Device *device = reached(entry, *current, handle);
    if (device == nullptr)
        return OSTREL_STATUS_INVALID_HANDLE;
    if (auto status = injectedStatus({Function::GetObjectInfo, device->name, {}, infoType})) {
        return *status;
    }
    auto record = device->info.find(infoType);
    if (record == device->info.end())
        return OSTREL_STATUS_NOT_SUPPORTED;
    const std::vector<uint8_t> &bytes = record->second;
    // A short buffer gets the needed size and no data. For a record of 100 bytes, a caller passing
    // 64 gets BUFFER_OVERRUN with the length set to 100, and a second call with 100 succeeds. A
    // length of 0 thus asks for the size, though the buffer pointer must still not be null.
    if (*length < bytes.size()) {
        *length = static_cast<uint32_t>(bytes.size());
        return OSTREL_STATUS_BUFFER_OVERRUN;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    *length = static_cast<uint32_t>(bytes.size());
    return OSTREL_STATUS_SUCCESS;
}

uint32_t Simulator::setObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length)
{
    LogEntry entry = startEntry(Function::SetObjectInfo, handle, code);
    entry.reserved1 = reserved;
    return logged(entry, writeInfo(entry, handle, code, data, length));
}

uint32_t Simulator::writeInfo(LogEntry &entry, void *handle, uint32_t code, void *data, uint32_t *length)
{
    // Null data is accepted only with a length of 0; the length pointer itself is required.
    if (length == nullptr || (data == nullptr && *length != 0)) {
        return OSTREL_STATUS_INVALID_PARAMETER;
    }
    entry.length = *length;
    // Event registration belongs to the library and not to a device, so it is handled before the
    // handle lookup, which would refuse the null handle that these codes require.
    if (code == OSTREL_SET_EVENT_CALLBACK || code == OSTREL_SET_EVENT_WITHDRAW) {
        if (auto status = injectedStatus({Function::SetObjectInfo, {}, {}, code}))
            return *status;
        if (handle != nullptr)
            return OSTREL_STATUS_INVALID_PARAMETER;
        return changeEvents(code, data, *length);
    }
    std::shared_ptr<Fleet> current = fleet();
    Device *device = reached(entry, *current, handle);
    if (device == nullptr)
        return OSTREL_STATUS_INVALID_HANDLE;
    if (auto status = injectedStatus({Function::SetObjectInfo, device->name, {}, code})) {
        return *status;
    }
    std::optional<uint32_t> expected = setLength(code);
    if (!expected || !acceptsSet(code, device->kind))
        return OSTREL_STATUS_NOT_SUPPORTED;
    // For a supported code the length decides the result: a rescan with 10 bytes succeeds and one
    // with 9 is INVALID_PARAMETER.
    return *length == *expected ? OSTREL_STATUS_SUCCESS : OSTREL_STATUS_INVALID_PARAMETER;
}

// Adds or withdraws an event registration. Each branch compares the length before it copies, which
// also keeps out the null data that writeInfo() lets through with length 0.
uint32_t Simulator::changeEvents(uint32_t code, const void *data, uint32_t length)
{
    if (code == OSTREL_SET_EVENT_CALLBACK) {
        OSTREL_EVENT_REGISTRATION record;
        if (length != sizeof record)
            return OSTREL_STATUS_INVALID_PARAMETER;
        // Copied rather than cast, since the caller's untyped pointer need not be aligned for the
        // record.
        std::memcpy(&record, data, sizeof record);
        if (record.callback == nullptr)
            return OSTREL_STATUS_INVALID_PARAMETER;
        events.add({record.kind, record.delayTolerance, record.callback, record.context});
        return OSTREL_STATUS_SUCCESS;
    }
    OSTREL_EVENT_WITHDRAWAL record;
    if (length != sizeof record)
        return OSTREL_STATUS_INVALID_PARAMETER;
    std::memcpy(&record, data, sizeof record);
    // A registration is found again by its kind and context; the callback is not part of the
    // withdrawal. If nothing matches, the caller gets INVALID_PARAMETER.
    return events.withdraw(record.kind, record.context) ? OSTREL_STATUS_SUCCESS : OSTREL_STATUS_INVALID_PARAMETER;
}

uint32_t Simulator::controlObject(void *handle, uint32_t code, uint32_t direction, void *request, uint32_t *length,
                                  uint32_t reserved1, uint32_t reserved2)
{
    LogEntry entry = startEntry(Function::ControlObject, handle, code);
    entry.direction = direction;
    entry.reserved1 = reserved1;
    entry.reserved2 = reserved2;
    return logged(entry, control(entry, handle, code, direction, request, length));
}

// Carries one request from the caller's record to a device and back. Failures before the device is
// involved return a library status and leave the outcome unwritten; what the device answers,
// errors included, is written into the record by complete().
uint32_t Simulator::control(LogEntry &entry, void *handle, uint32_t code, uint32_t direction, void *request,
                            uint32_t *length)
{
    if (request == nullptr || length == nullptr)
        return OSTREL_STATUS_INVALID_PARAMETER;
    entry.length = *length;
    // Held until the function returns, so the device, the target and the counters below stay valid
    // even if another thread loads a new fleet while this request sleeps.
    std::shared_ptr<Fleet> current = fleet();
    Device *device = reached(entry, *current, handle);
    if (device == nullptr)
        return OSTREL_STATUS_INVALID_HANDLE;
    RequestRecord record(code, request);
    Request decoded;
    if (uint32_t status = record.decode(direction, *length, decoded))
        return status;
    describe(entry, decoded);
    if (isControllerDirection(direction) && !device->allowsControllerDirections()) {
        return OSTREL_STATUS_NOT_SUPPORTED;
    }
    Device *target = device;
    if (decoded.kind == RequestKind::PassThrough) {
        // From here device is the controller the caller addressed and target the one that answers.
        // The log entry is renamed to the target, and hooks, faults, scripts and latency are
        // matched against the target too.
        target = device->findTarget(decoded.address);
        if (target == nullptr)
            return OSTREL_STATUS_NO_DEVICE;
        entry.device = target->name;
    }
    if (decoded.isScsi() && (decoded.opcode == kAccessControlIn || decoded.opcode == kAccessControlOut))
        entry.key = keyCarried(decoded, target->controller ? target->controller->host.deviceKey : "");
    // One description of the request serves all four lookups: hooks, faults, latency and, inside
    // respond(), scripts.
    const CallSite site{Function::ControlObject, target->name, code, decoded.opcode, decoded.index, decoded.parameter};
    // Before this request counts as in progress: the other host's requests are its own.
    if (std::optional<RequestHook> hook = hooks.take(site))
        hook->action(handle);
    // The scopes count the request as in progress until they go out of scope on any return path,
    // so the time spent in a latency sleep is included.
    ConcurrencyScope inFleet(current->requests);
    ConcurrencyScope inDevice(target->requests);
    std::optional<ConcurrencyScope> downloadInFleet;
    std::optional<ConcurrencyScope> downloadThroughController;
    if (isDownload(decoded, *target)) {
        downloadInFleet.emplace(current->downloads);
        // Counted on the controller the request came through, not on the SEP, so downloads to
        // several SEPs behind one controller add up there. That is the figure
        // downloads(controller) gives.
        downloadThroughController.emplace(device->downloads);
    }
    // Taken once and used in three places: a library status ends the call here with no latency, a
    // SCSI status replaces the device's answer, and the command status and sense length overwrite
    // parts of whichever outcome results.
    std::optional<Fault> fault = faults.take(site);
    if (fault && fault->libraryStatus != OSTREL_STATUS_SUCCESS)
        return fault->libraryStatus;
    // Booked before the device does its work, so the answer's computing time falls inside the
    // latency. Empty when no latency applies or when a sleeper set by the caller has already
    // waited.
    const std::optional<DeviceDeadlines::Clock::time_point> done = startLatency(site);
    Outcome outcome;
    if (fault && fault->scsiStatus != kStatusGood) {
        // The device never sees a request that an injected target status answers.
        Exchange exchange(decoded, *target);
        exchange.answer(fault->scsiStatus, fault->sense);
        outcome = exchange.outcome();
    } else {
        outcome = respond(decoded, *target, site);
    }
    // The machine's memory changes with the device, before the request is answered.
    if (outcome.memoryChanged)
        recordMemory(*current);
    if (fault && fault->commandStatus)
        outcome.commandStatus = *fault->commandStatus;
    if (fault && fault->senseLength)
        outcome.senseLength = *fault->senseLength;
    // The simulator's own work for the answer is part of the device's time, not added to it.
    if (done)
        sleepUntilDone(*done);
    // The record is filled in after the sleep. SUCCESS then says only that the request was carried
    // out; a check condition from the device is found in the record, not in the return value.
    record.complete(outcome);
    return OSTREL_STATUS_SUCCESS;
}

// Produces the target's answer from a script if one matches, otherwise from the registered
// responder. Responders run under the device's lock, so they may change its model freely but must
// not lock the same device again.
Outcome Simulator::respond(const Request &request, Device &device, const CallSite &site)
{
    // Released on return, before control() calls recordMemory(): the settings are gathered for a
    // save under no device lock.
    std::lock_guard lock(device.mutex);
    Exchange exchange(request, device);
    if (std::optional<ScriptedReply> script = scripts.take(site)) {
        // A script's data goes out only for a request that reads. For any other request the
        // exchange's untouched outcome is the answer. In both cases the responder is skipped, so
        // the model does not change.
        if (request.movesDataIn())
            exchange.sendData(script->data);
        return exchange.outcome();
    }
    RequestFamily family = request.isScsi() ? RequestFamily::Scsi : RequestFamily::Bmic;
    if (family == RequestFamily::Bmic && device.controller && !exchange.receivedData().empty()) {
        const std::span<const uint8_t> data = exchange.receivedData();
        // Keeps the latest data sent with each BMIC opcode for controllerState(); a second write
        // with the same opcode replaces the first. It is stored before the responder runs, so data
        // of a command that is then refused is kept as well.
        device.controller->lastDataOut[request.opcode].assign(data.begin(), data.end());
    }
    if (const Responder *responder = responders_.find(device.kind, family, request.opcode)) {
        (*responder)(exchange);
    } else {
        exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidCommandOperationCode, 0, 0});
    }
    return exchange.outcome();
}

uint32_t Simulator::closeObject(void *handle)
{
    LogEntry entry = startEntry(Function::CloseObject, handle, 0);
    if (auto status = injectedStatus({Function::CloseObject}))
        return logged(entry, *status);
    // Enumerated handles belong to the library and are never closed; only opened ones are.
    return logged(entry, fleet()->close(handle) ? OSTREL_STATUS_SUCCESS : OSTREL_STATUS_INVALID_HANDLE);
}

uint32_t Simulator::option(uint32_t option, uint32_t *value, uint32_t set)
{
    LogEntry entry = startEntry(Function::Option, nullptr, option, set);
    // The set argument is a flag, and values above OSTREL_OPTION_SET are refused. Arguments are
    // checked before the fault lookup, so a malformed call takes no fault.
    if (value == nullptr || set > OSTREL_OPTION_SET) {
        return logged(entry, OSTREL_STATUS_INVALID_PARAMETER);
    }
    if (auto status = injectedStatus({Function::Option, {}, {}, option}))
        return logged(entry, *status);
    if (option != OSTREL_OPTION_BUS_RESCAN)
        return logged(entry, OSTREL_STATUS_NOT_SUPPORTED);
    if (set == OSTREL_OPTION_SET) {
        busRescan_ = *value;
    } else {
        *value = busRescan_;
    }
    return logged(entry, OSTREL_STATUS_SUCCESS);
}

uint32_t Simulator::getVersion(char *buffer, uint32_t length)
{
    LogEntry entry = startEntry(Function::GetVersion, nullptr, 0);
    entry.length = length;
    std::shared_ptr<Fleet> current = fleet();
    // Non-zero is the success of this one function.
    if (buffer == nullptr || length == 0 || !current->version)
        return logged(entry, 0);
    if (injectedStatus({Function::GetVersion}))
        return logged(entry, 0);
    // One byte is reserved for the terminator, and a longer version is cut without an error: with
    // a length of 4, "12.34" becomes "12." and the call still returns 1. The check for length 0
    // above keeps length - 1 from wrapping round.
    std::size_t count = std::min<std::size_t>(current->version->size(), length - 1);
    std::memcpy(buffer, current->version->data(), count);
    buffer[count] = '\0';
    return logged(entry, 1);
}

// The file is read completely before replaceFleet() is called, so when the loader throws a
// FleetError the current fleet stays in use and the error text goes to the caller.
LoadResult Simulator::loadFleet(const std::string &path)
{
    try {
        replaceFleet(FleetLoader::load(path));
        return {true, {}};
    } catch (const FleetError &error) {
        return {false, error.what()};
    }
}

void Simulator::useDefaultFleet()
{
    replaceFleet(nullptr);
}

namespace {

// How late the calling thread's last sleep for a latency woke, not yet taken off an arrival.
thread_local DeviceDeadlines::Clock::duration lateWakeUp{0};

} // namespace

// Finds the latency for a request and either books a deadline to sleep until or hands the wait to
// the caller's sleeper. The result is empty if control() has nothing left to wait for.
std::optional<DeviceDeadlines::Clock::time_point> Simulator::startLatency(const CallSite &site)
{
    std::chrono::microseconds latency{0};
    Sleeper sleeper;
    DeviceDeadlines::Clock::time_point deadline;
    // Read before the lock is taken, so waiting for the mutex does not make the request look as if
    // it arrived later.
    const DeviceDeadlines::Clock::time_point now = DeviceDeadlines::Clock::now();
    {
        std::lock_guard lock(latencyMutex_);
        // The first matching entry wins, and setLatency() puts its entry at the front. An entry
        // from addLatency() therefore applies only to requests that no earlier entry matches, and
        // an earlier match of 0 means no latency at all.
        for (const auto &[match, entry] : latencies_) {
            if (site.matches(match)) {
                latency = entry;
                break;
            }
        }
        if (latency.count() == 0)
            return std::nullopt;
        const std::string device(site.device);
        busy_[device] += latency;
        sleeper = sleeper_;
        // The exchange hands this thread's last oversleep to the booking and resets it to zero, so
        // the same lateness is credited to one request only.
        if (!sleeper)
            deadline = deadlines_.book(device, now, std::exchange(lateWakeUp, {}), latency);
    }
    // Called on a copy and outside the lock, so a sleeper may itself call busyTime() or
    // setLatency() without a deadlock.
    if (sleeper) {
        sleeper(latency);
        return std::nullopt;
    }
    return deadline;
}

// Measures two different delays. With a deadline at 1000, sleep begun at 900 and woken at 1060,
// both are 60. If the sleep begins at 1200, already past the deadline, and ends at 1201,
// lateWakeUp becomes 201 but only 1 is added to lateness_.
void Simulator::sleepUntilDone(DeviceDeadlines::Clock::time_point done)
{
    const DeviceDeadlines::Clock::time_point asleep = DeviceDeadlines::Clock::now();
    std::this_thread::sleep_until(done);
    const DeviceDeadlines::Clock::time_point woke = DeviceDeadlines::Clock::now();
    lateWakeUp = std::max(woke - done, DeviceDeadlines::Clock::duration::zero());
    // Only the sleep's own oversleeping is summed: a deadline already behind when the sleep began
    // carries an earlier wake-up's lateness or the simulator's own work for the answer.
    const auto overslept = woke - std::max(done, asleep);
    std::lock_guard lock(latencyMutex_);
    lateness_ += std::chrono::duration_cast<std::chrono::microseconds>(overslept);
}

// Replaces all latencies with this one and starts the measurements afresh: busy times, booked
// deadlines and summed lateness are dropped with the old entries.
void Simulator::setLatency(std::chrono::microseconds latency, const Match &match)
{
    std::lock_guard lock(latencyMutex_);
    latencies_.assign(1, {match, latency});
    busy_.clear();
    deadlines_.clear();
    lateness_ = std::chrono::microseconds{0};
}

// Appends behind the existing entries and, unlike setLatency(), keeps the busy times, deadlines
// and lateness gathered so far.
void Simulator::addLatency(std::chrono::microseconds latency, const Match &match)
{
    std::lock_guard lock(latencyMutex_);
    latencies_.push_back({match, latency});
}

// Adds up the configured latencies of the device's requests, not measured time: two requests of
// 500 microseconds give 1000 even if they overlapped. A name without any gives zero.
std::chrono::microseconds Simulator::busyTime(const std::string &device) const
{
    std::lock_guard lock(latencyMutex_);
    const auto found = busy_.find(device);
    return found == busy_.end() ? std::chrono::microseconds{0} : found->second;
}

std::chrono::microseconds Simulator::lateness() const
{
    std::lock_guard lock(latencyMutex_);
    return lateness_;
}

// An empty sleeper brings back real sleeping. With a sleeper set, busy time is still summed, but
// no deadlines are booked and lateness does not grow.
void Simulator::setSleeper(Sleeper sleeper)
{
    std::lock_guard lock(latencyMutex_);
    sleeper_ = std::move(sleeper);
}

// Returns the simulator to its starting state between scenes. The concurrency and download
// counters need no line here because they live in the fleet and its devices, which are replaced.
void Simulator::reset()
{
    useDefaultFleet();
    setLatency(std::chrono::microseconds{0}, {});
    setSleeper({});
    ready_ = true;
    busRescan_ = 1;
    faults.clear();
    scripts.clear();
    hooks.clear();
    log.clear();
    log.setEnabled(true);
    log.setTap({});
    events.clear();
    keepFleetState({});
}

Concurrency Simulator::concurrency() const
{
    return fleet()->requests.snapshot();
}

// An unknown name gives empty counts rather than an error, as does downloads(controller).
Concurrency Simulator::concurrency(const std::string &device) const
{
    std::shared_ptr<Fleet> current = fleet();
    Device *found = current->byName(device);
    return found == nullptr ? Concurrency{} : found->requests.snapshot();
}

Concurrency Simulator::downloads() const
{
    return fleet()->downloads.snapshot();
}

Concurrency Simulator::downloads(const std::string &controller) const
{
    std::shared_ptr<Fleet> current = fleet();
    Device *found = current->byName(controller);
    return found == nullptr ? Concurrency{} : found->downloads.snapshot();
}

bool Simulator::setAttached(const std::string &device, bool attached)
{
    std::shared_ptr<Fleet> current = fleet();
    Device *found = current->byName(device);
    if (found == nullptr)
        return false;
    // The device stays in the fleet with its handle, so it can be attached again later. The event
    // below is triggered even if the flag already had this value.
    found->present = attached;
    // A device that comes or goes changes the device set, as the library tells its watchers.
    events.trigger(OSTREL_NOTIFY_CONFIGURATION, 1);
    return true;
}

std::optional<ControllerState> Simulator::controllerState(const std::string &controller) const
{
    std::shared_ptr<Fleet> current = fleet();
    Device *found = current->byName(controller);
    if (found == nullptr || !found->controller)
        return std::nullopt;
    // respond() runs the responders under this lock, so the copy shows the model between two
    // requests and never halfway through one. The result is a copy and does not follow later
    // changes.
    std::lock_guard lock(found->mutex);
    const ControllerModel &model = *found->controller;
    const BackgroundActivity &background = model.background;
    ControllerState state{background.paused, background.hotPlugFlag, background.pauses, background.resumes,
                          model.rescans};
    state.firmwareRevision = model.firmwareRevision;
    state.activeRom = model.firmware.activeRom;
    state.firmwareFlashes = model.firmware.flashes;
    state.lastFlashParameter = model.firmware.lastFlashParameter;
    state.softResets = model.firmware.softResets;
    state.cacheModuleFirmware = model.firmware.cacheModuleRevision;
    for (const auto &[id, bytes] : model.firmware.nvram)
        state.nvram[id].assign(bytes.begin(), bytes.end());
    state.carrierFirmware = model.firmware.carriers;
    state.parameters = SetCommandRecords::withoutSecrets(SetCommandRecords::kSetControllerParameters, model.parameters);
    for (const auto &[opcode, bytes] : model.lastDataOut)
        state.lastDataOut[opcode] = SetCommandRecords::withoutSecrets(opcode, bytes);
    state.accessControlOut = model.host.access.lastAccessControlOut;
    state.blinkDuration = model.maintenance.duration;
    state.blinkElapsed = model.maintenance.elapsed;
    // A flag's position is the drive number and its lowest bit says that the drive blinks: flags
    // 0x01, 0x00, 0x03 list drives 0 and 2.
    for (std::size_t drive = 0; drive < model.maintenance.flags.size(); ++drive) {
        if ((model.maintenance.flags[drive] & 0x01) != 0)
            state.blinkingDrives.push_back(static_cast<uint16_t>(drive));
    }
    return state;
}

// Empty both for a name the fleet does not know and for a device that has no firmware model.
std::optional<SepState> Simulator::sepState(const std::string &sep) const
{
    std::shared_ptr<Fleet> current = fleet();
    Device *found = current->byName(sep);
    if (found == nullptr || !found->firmware)
        return std::nullopt;
    return found->firmware->state();
}

LoadResult Simulator::saveFleetState(const std::string &path) const
{
    // Shares its mutex with recordMemory(), so a save asked for by the caller and one triggered by
    // a request do not write at the same time.
    std::lock_guard lock(stateMutex_);
    try {
        FleetState::save(*fleet(), path);
        return {true, {}};
    } catch (const FleetError &error) {
        return {false, error.what()};
    }
}

// Names the file that later requests save to when they change a device's memory; nothing is
// written by this call itself, and an empty path turns the saving off. As it waits for a save in
// progress, the old file is no longer written by recordMemory() once this returns.
void Simulator::keepFleetState(const std::string &path)
{
    std::lock_guard lock(stateMutex_);
    keptState_ = path;
}

// A failed save leaves the activation done, as the device did it; the caller's own save of the
// state says why.
void Simulator::recordMemory(const Fleet &fleet) const
{
    std::lock_guard lock(stateMutex_);
    if (keptState_.empty())
        return;
    try {
        // Saves the fleet the request ran on, which may no longer be the current one if another
        // was loaded meanwhile.
        FleetState::save(fleet, keptState_);
    } catch (const FleetError &) {
    }
}

// Applies the saved state to the current fleet instead of replacing it, so handles already given
// out remain valid.
LoadResult Simulator::loadFleetState(const std::string &path)
{
    try {
        FleetState::load(*fleet(), path);
        return {true, {}};
    } catch (const FleetError &error) {
        return {false, error.what()};
    }
}

} // namespace OstrelSim
