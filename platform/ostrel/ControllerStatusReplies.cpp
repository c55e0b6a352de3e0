/*
 * Builds the controller's status replies from its model. A handler starts from a zeroed record, so
 * whatever the model does not supply reads as zero, and it changes nothing in the model. Four of
 * the replies come in two forms: the fixed record alone, or, for a controller whose model is
 * large(), the record followed by areas sized for its maximum number of logical drives, each tied
 * to an offset field in the record. In those four the fixed fields are filled first, then the
 * record goes into a ReplyBuffer, which takes the areas and is finished with the position of the
 * total length field.
 */
#include "platform/ostrel/ControllerStatusReplies.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/ExternalBoxParameters.h"
#include "commands/payloads/MnpStatus.h"
#include "commands/payloads/RedundantControllerParameters.h"
#include "commands/payloads/SenseExpansionAbility.h"
#include "commands/payloads/SurfaceStatus.h"
#include "platform/ostrel/CacheCommands.h"
#include "platform/ostrel/Device.h"
#include "platform/ostrel/PayloadFields.h"
#include "platform/ostrel/ReplyBuffer.h"
#include "platform/ostrel/SurfaceCommands.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace OstrelSim {
namespace {

using PayloadFields::driveMap;
using PayloadFields::driveMapWord;
using PayloadFields::extendedMapBytes;
using PayloadFields::putText;

constexpr uint8_t kSenseExpansionAbility = 0x59;
constexpr uint8_t kSenseExternalBoxParameters = 0x67;
constexpr uint8_t kSenseSurfaceStatus = 0x70;
constexpr uint8_t kSenseMnpStatus = 0x72;
constexpr uint8_t kSenseRedundantParameters = 0x82;
constexpr uint8_t kSenseCacheConfigStatus = 0xC1;

// An empty logical-drive map or per-drive array in its extended form.
std::vector<uint8_t> logicalDriveArea(const ControllerModel &model, std::size_t bytesPerDrive)
{
    // A width of 0 asks for a bit map, any other width for an array with that many bytes per
    // drive: width 4 on a controller of 64 drives gives 256 bytes. The parentheses matter, since
    // braces would make a vector holding the size as its one element.
    return std::vector<uint8_t>(bytesPerDrive == 0 ? extendedMapBytes(model.maxLogicalDrives)
                                                   : bytesPerDrive * model.maxLogicalDrives);
}

// The logical drives whose cache is disabled.
std::vector<uint16_t> cacheDisabledDrives(const ControllerModel &model)
{
    // The numbers come in the order of the controller's drive list and may have gaps; callers turn
    // them into a map, where the order plays no part.
    std::vector<uint16_t> numbers;
    for (const Device *drive : model.logicalDrives) {
        if (drive->logicalDrive->state.cacheDisabled)
            numbers.push_back(drive->logicalDrive->number);
    }
    return numbers;
}

// The logical drives' surface figures in their legacy arrays, or in the extended arrays of 2-byte
// statuses and 4-byte counts.
void putSurfaceFigures(_SURFACE_STATUS &reply, const ControllerModel &model)
{
    for (const Device *drive : model.logicalDrives) {
        const uint16_t n = drive->logicalDrive->number;
        const SurfaceFigures &figures = drive->logicalDrive->state.surface;
        // A drive whose number lies past the legacy arrays is left out. This one check covers the
        // four arrays written below, so the other three must be at least as long as the status
        // array.
        if (n >= std::size(reply.pbBigSurfaceAnalysisStatus))
            continue;
        // Elements are placed by drive number, not by position in the list, so a number without a
        // drive keeps its zeros.
        reply.pbBigSurfaceAnalysisStatus[n] = figures.status;
        reply.pdwSurfaceAnalysisPassTime[n] = figures.passTime;
        reply.pdwSurfaceAnalysisPassCount[n] = figures.passCount;
        reply.pdwBlocksReassigned[n] = figures.blocksReassigned;
    }
}

// Builds one extended array by calling the given function on each drive's figures. It is a plain
// function pointer, so a lambda passed here cannot capture anything.
std::vector<uint8_t> surfaceArea(const ControllerModel &model, std::size_t width,
                                 uint32_t (*figure)(const SurfaceFigures &))
{
    std::vector<uint8_t> area = logicalDriveArea(model, width);
    for (const Device *drive : model.logicalDrives) {
        const std::size_t at = width * drive->logicalDrive->number;
        const uint32_t value = figure(drive->logicalDrive->state.surface);
        // Writes the value low byte first. Drive 3 with width 4 and value 0x00012345 fills bytes
        // 12 to 15 with 45 23 01 00; with width 2 only the low 16 bits are kept. The second
        // condition keeps a drive numbered at or above the controller's maximum from writing past
        // the area.
        for (std::size_t i = 0; i < width && at + i < area.size(); ++i)
            area[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return area;
}

void senseCacheConfigStatus(Exchange &exchange)
{
    const ControllerModel &model = *exchange.device().controller;
    _CACHE_CONFIG_STATUS reply{};
    putCacheMemory(reply, model);
    reply.wMaximumLogicalDevicesSupported = model.maxLogicalDrives;
    // This is the size of the record alone, without the areas appended for a large controller.
    reply.dwFixedStructureLength = sizeof reply;
    // Both battery fields take the same figure, so the reply shows every supported battery as
    // installed.
    reply.wBatteryCount = model.batteries;
    reply.wInstalledBatteries = model.batteries;
    // The model has no separate flag for the cache board: a cache of 0 MB means that the board is
    // absent.
    reply.bBoardPresent = model.cacheMemoryMB != 0;
    reply.bDisableFlag = model.cacheDisabled ? 1 : 0;
    const std::vector<uint16_t> disabled = cacheDisabledDrives(model);
    // The 32-bit map is filled for small controllers only. On a large one it stays zero and the
    // same list goes into the extended map below.
    if (!model.large())
        reply.dwCacheDisabledMap = driveMapWord(disabled);
    ReplyBuffer buffer(reply);
    // Only the cache-disabled map carries drives; the failure, read-disabled and write-disabled
    // maps are sent as zeros of the proper size. The 2 after each offsetof matches the width of
    // the offset field, as the 4 does in the surface status.
    if (model.large()) {
        buffer.appendAreas(
            {{offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedCacheDisabledMap), 2,
              driveMap(extendedMapBytes(model.maxLogicalDrives), disabled)},
             {offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedCacheFailureMap), 2, logicalDriveArea(model, 0)},
             {offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedReadCacheDisabledMap), 2, logicalDriveArea(model, 0)},
             {offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedWriteCacheDisabledMap), 2, logicalDriveArea(model, 0)}});
    }
    exchange.sendData(buffer.finish(offsetof(_CACHE_CONFIG_STATUS, dwTotalStructureLength)));
}

void senseExpansionAbility(Exchange &exchange)
{
    const ControllerModel &model = *exchange.device().controller;
    _SENSE_EXPANSION_ABILITY reply{};
    reply.dwExpansionMemorySize = model.expansionMemory;
    reply.wMaximumLogicalDevicesSupported = model.maxLogicalDrives;
    reply.dwFixedStructureLength = sizeof reply;
    ReplyBuffer buffer(reply);
    // The area has one byte per supported logical drive, all zero, so no drive shows a
    // transformation capability.
    if (model.large()) {
        buffer.appendAreas({{offsetof(_SENSE_EXPANSION_ABILITY, wOffsetToExtendedTransformationCapabilityStatus), 2,
                             logicalDriveArea(model, 1)}});
    }
    exchange.sendData(buffer.finish(offsetof(_SENSE_EXPANSION_ABILITY, dwTotalStructureLength)));
}

void senseRedundantParameters(Exchange &exchange)
{
    const ControllerModel &model = *exchange.device().controller;
    const Redundancy &redundancy = model.redundancy;
    _REDUNDANT_CONTROLLER_PARAMETERS reply{};
    reply.bSupportedControllerModes = redundancy.supportedModes;
    reply.bCurrentControllerMode = redundancy.currentMode;
    reply.bControllerStatus = redundancy.status;
    reply.bSlotControlFlags = redundancy.slotFlags;
    reply.wMoreSlotControlFlags = redundancy.moreSlotFlags;
    // The current identifier is this controller's own serial number, while the linked one comes
    // from the redundancy settings.
    putText(reply.sCurrentControllerIdentifier, model.serialNumber);
    putText(reply.sLinkedControllerIdentifier, redundancy.linkedIdentifier);
    reply.wMaximumLogicalDevicesSupported = model.maxLogicalDrives;
    reply.dwFixedStructureLength = sizeof reply;
    // Unlike the cache-disabled map, these two words are filled on large controllers too, which
    // then carry the same ownership again in the extended maps.
    reply.dwCurrentLunOwnership = driveMapWord(redundancy.lunOwnership);
    reply.dwPreferedLunOwnership = driveMapWord(redundancy.preferredOwnership);
    ReplyBuffer buffer(reply);
    if (model.large()) {
        const std::size_t bytes = extendedMapBytes(model.maxLogicalDrives);
        buffer.appendAreas({{offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wOffsetToExtendedCurrentLunOwnership), 2,
                             driveMap(bytes, redundancy.lunOwnership)},
                            {offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wOffsetToExtendedPreferedLunOwnership), 2,
                             driveMap(bytes, redundancy.preferredOwnership)}});
    }
    exchange.sendData(buffer.finish(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwTotalStructureLength)));
}

void senseSurfaceStatus(Exchange &exchange)
{
    const ControllerModel &model = *exchange.device().controller;
    _SURFACE_STATUS reply{};
    reply.wSurfaceDelay = model.surfaceDelay;
    putSurfaceRecord(reply, model.surface);
    reply.wMaximumLogicalDevicesSupported = model.maxLogicalDrives;
    reply.wMaximumPhysicalDevicesSupported = model.maxPhysicalDrives;
    reply.dwFixedStructureLength = sizeof reply;
    // This has to come before the ReplyBuffer is built from the record. A large controller leaves
    // the legacy arrays zero and gives its figures in the areas instead.
    if (!model.large())
        putSurfaceFigures(reply, model);
    ReplyBuffer buffer(reply);
    // Status, pass time, pass count and reassigned blocks come from the drives; controller resets,
    // inconsistent block and current block are zeros. The status lambda names its return type
    // because a lambda converts only to a function pointer with the same return type as its own.
    if (model.large()) {
        // Its per-logical-drive arrays, each element 2 or 4 bytes wide in the extended form.
        buffer.appendAreas({
            {offsetof(_SURFACE_STATUS, dwOffsetToExtendedSurfaceAnalysisStatus), 4,
             surfaceArea(model, 2, [](const SurfaceFigures &f) -> uint32_t { return f.status; })},
            {offsetof(_SURFACE_STATUS, dwOffsetToExtendedSurfaceAnalysisPassTime), 4,
             surfaceArea(model, 4, [](const SurfaceFigures &f) { return f.passTime; })},
            {offsetof(_SURFACE_STATUS, dwOffsetToExtendedSurfaceAnalysisPassCount), 4,
             surfaceArea(model, 4, [](const SurfaceFigures &f) { return f.passCount; })},
            {offsetof(_SURFACE_STATUS, dwOffsetToExtendedControllerResets), 4, logicalDriveArea(model, 2)},
            {offsetof(_SURFACE_STATUS, dwOffsetToExtendedBlocksReassigned), 4,
             surfaceArea(model, 4, [](const SurfaceFigures &f) { return f.blocksReassigned; })},
            {offsetof(_SURFACE_STATUS, dwOffsetToExtendedInconsistentBlock), 4, logicalDriveArea(model, 4)},
            {offsetof(_SURFACE_STATUS, dwOffsetToExtendedCurrentBlock), 4, logicalDriveArea(model, 4)},
        });
    }
    exchange.sendData(buffer.finish(offsetof(_SURFACE_STATUS, dwTotalStructureLength)));
}

void senseMnpStatus(Exchange &exchange)
{
    // This record has no appended areas, so it is sent directly without a ReplyBuffer.
    _MNP_STATUS reply{};
    reply.wMNPDelay = exchange.device().controller->mnpDelay;
    exchange.sendRecord(reply);
}

void senseExternalBoxParameters(Exchange &exchange)
{
    const ControllerModel &model = *exchange.device().controller;
    _EXTERNAL_BOX_PARAMETERS reply{};
    _BOX_INQUIRY_DATA &inquiry = reply.boxInquiryData;
    inquiry.bPeripheralType = 0x0D; // enclosure services
    // Inquiry text is padded with blanks, as SCSI has it, so the pad character is given here,
    // while the identifiers of the redundancy reply use the default of putText.
    putText(inquiry.sVendorID, model.vendorId, ' ');
    putText(inquiry.sProductID, model.boxProductId, ' ');
    putText(inquiry.sProductRevision, model.firmwareRevision, ' ');
    exchange.sendRecord(reply);
}

} // namespace

void addControllerStatusReplies(ResponderTable &table)
{
    // A new status reply needs its opcode and handler only in this list; the loop below enters it
    // for both device kinds.
    const std::pair<uint8_t, Responder> responders[] = {
        {kSenseCacheConfigStatus, senseCacheConfigStatus},
        {kSenseExpansionAbility, senseExpansionAbility},
        {kSenseRedundantParameters, senseRedundantParameters},
        {kSenseSurfaceStatus, senseSurfaceStatus},
        {kSenseMnpStatus, senseMnpStatus},
        {kSenseExternalBoxParameters, senseExternalBoxParameters},
    };
    // Both kinds get all six replies, which makes twelve entries, so an array controller answers
    // the external box parameters as well.
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        for (const auto &[opcode, responder] : responders) {
            table.add(kind, RequestFamily::Bmic, opcode, responder);
        }
    }
}

} // namespace OstrelSim
