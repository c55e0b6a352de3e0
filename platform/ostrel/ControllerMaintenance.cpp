/*
 * Keeps a controller's blink timer and its maintenance flags for the physical drives, and moves
 * them between the model and the _MAINTENANCE_OPERATION record. Both directions choose the place
 * of the flags by large(), so what a set stores is what the next sense returns. The timer values
 * are stored and sent back as they are; nothing here counts them down.
 */
#include "platform/ostrel/ControllerMaintenance.h"

#include "commands/payloads/MaintenanceOperation.h"
#include "platform/ostrel/ReplyBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace OstrelSim {
namespace {

constexpr uint8_t kSetMaintenance = 0x16;
constexpr uint8_t kSenseMaintenance = 0x17;
constexpr std::size_t kLegacyFlags = sizeof(_MAINTENANCE_OPERATION::pbMaintenanceFlags);

// Brings the table to one byte per supported drive before each use, so it may start out empty;
// entries added by the resize are 0.
std::vector<uint8_t> &flagsOf(ControllerModel &controller)
{
    controller.maintenance.flags.resize(controller.maxPhysicalDrives);
    return controller.maintenance.flags;
}

void senseMaintenance(Exchange &exchange)
{
    ControllerModel &controller = *exchange.device().controller;
    const std::vector<uint8_t> &flags = flagsOf(controller);
    _MAINTENANCE_OPERATION reply{};
    reply.dwDuration = controller.maintenance.duration;
    reply.dwElapsed = controller.maintenance.elapsed;
    reply.wMaximumPhysicalDevicesSupported = controller.maxPhysicalDrives;
    reply.dwFixedStructureLength = sizeof reply;
    if (!controller.large())
        std::copy_n(flags.begin(), std::min(flags.size(), kLegacyFlags), reply.pbMaintenanceFlags);
    ReplyBuffer buffer(reply);
    if (controller.large())
        buffer.appendAreas({{offsetof(_MAINTENANCE_OPERATION, wOffsetToExtendedMaintenanceFlags), 2, flags}});
    exchange.sendData(buffer.finish(offsetof(_MAINTENANCE_OPERATION, dwTotalStructureLength)));
}

void setMaintenance(Exchange &exchange)
{
    ControllerModel &controller = *exchange.device().controller;
    const std::span<const uint8_t> data = exchange.receivedData();
    if (data.size() < sizeof(_MAINTENANCE_OPERATION)) {
        exchange.refuseField();
        return;
    }
    _MAINTENANCE_OPERATION record;
    std::memcpy(&record, data.data(), sizeof record);
    std::vector<uint8_t> &flags = flagsOf(controller);
    // A small controller takes the flags from the legacy field, at most as many as it holds. A
    // large one takes the whole table from the offset in the record: 200 drives at offset 1000
    // need 1,200 bytes of data.
    std::size_t at = offsetof(_MAINTENANCE_OPERATION, pbMaintenanceFlags);
    std::size_t count = std::min(flags.size(), kLegacyFlags);
    if (controller.large()) {
        at = record.wOffsetToExtendedMaintenanceFlags;
        count = flags.size();
    }
    if (at + count > data.size()) {
        exchange.refuseField();
        return;
    }
    // Nothing is stored before both length checks have passed, so a refused set leaves the timer
    // and the flags unchanged.
    controller.maintenance.duration = record.dwDuration;
    controller.maintenance.elapsed = record.dwElapsed;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), count, flags.begin());
}

} // namespace

void addControllerMaintenance(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSenseMaintenance, senseMaintenance);
        table.add(kind, RequestFamily::Bmic, kSetMaintenance, setMaintenance);
    }
}

} // namespace OstrelSim
