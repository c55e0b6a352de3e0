/*
 * Answers the erase progress request from the erase words held by the models of a controller's
 * drives. The fixed record is filled first, the two word tables are appended for a large
 * controller, and the finished reply is sent. Only then may the simulated erases take a step, so a
 * caller sees the state from before it.
 */
#include "platform/ostrel/DriveErase.h"

#include "commands/payloads/EraseState.h"
#include "platform/ostrel/EraseRequests.h"
#include "platform/ostrel/LogicalDriveModel.h"
#include "platform/ostrel/ReplyBuffer.h"

#include <cstddef>

namespace OstrelSim {
namespace {

constexpr uint8_t kSenseDriveEraseProgress = 0xE5;

// Two bytes per possible drive number, low byte first and zero to begin with: drive 3 with word
// 0x0102 puts 02 in byte 6 and 01 in byte 7. Skipped drives keep their zeros, so later positions
// do not shift.
std::vector<uint8_t> physicalDriveWords(const ControllerModel &controller)
{
    std::vector<uint8_t> words(2u * controller.maxPhysicalDrives);
    for (const auto &[number, device] : controller.numbered) {
        // The number check comes first because it also keeps the writes below inside the table.
        if (number >= controller.maxPhysicalDrives || device->kind != DeviceKind::PhysicalDrive || !device->reachable())
            continue;
        const uint16_t word = device->target->details.eraseWord;
        words[2u * number] = static_cast<uint8_t>(word);
        words[2u * number + 1] = static_cast<uint8_t>(word >> 8);
    }
    return words;
}

std::vector<uint8_t> logicalDriveWords(const ControllerModel &controller)
{
    std::vector<uint8_t> words(2u * controller.maxLogicalDrives);
    // The position comes from the model's number, not from its place in the list, so a deleted
    // drive leaves a zero word in its slot.
    for (const Device *drive : controller.logicalDrives) {
        const LogicalDriveModel &model = *drive->logicalDrive;
        if (model.number >= controller.maxLogicalDrives || model.deleted || !drive->reachable())
            continue;
        words[2u * model.number] = static_cast<uint8_t>(model.state.eraseWord);
        words[2u * model.number + 1] = static_cast<uint8_t>(model.state.eraseWord >> 8);
    }
    return words;
}

void senseDriveEraseProgress(Exchange &exchange)
{
    ControllerModel &controller = *exchange.device().controller;
    _ERASE_STATE reply{};
    reply.wMaximumPhysicalDevicesSupported = controller.maxPhysicalDrives;
    reply.wMaximumLogicalDevicesSupported = controller.maxLogicalDrives;
    reply.dwFixedStructureLength = sizeof reply;
    ReplyBuffer buffer(reply);
    if (controller.large()) {
        buffer.appendAreas(
            {{offsetof(_ERASE_STATE, wOffsetToPhysicalDriveEraseState), 4, physicalDriveWords(controller)},
             {offsetof(_ERASE_STATE, wOffsetToLogicalDriveEraseState), 4, logicalDriveWords(controller)}});
    }
    const std::vector<uint8_t> &table = buffer.finish(offsetof(_ERASE_STATE, dwTotalStructureLength));
    exchange.sendData(table);
    // Erases move on between two senses that read the whole table; the length probe of a
    // larger table does not count.
    if (exchange.request().dataLength >= table.size())
        advanceErases(controller);
}

} // namespace

void addDriveErase(ResponderTable &table)
{
    // Both kinds share the responder, which dereferences the device's controller model, so a
    // device of either kind must have one.
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSenseDriveEraseProgress, senseDriveEraseProgress);
    }
}

} // namespace OstrelSim
