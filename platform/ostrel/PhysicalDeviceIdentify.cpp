#include "platform/ostrel/PhysicalDeviceIdentify.h"

#include "commands/payloads/PhysicalDriveStatus.h"
#include "platform/ostrel/PayloadFields.h"

#include <cstddef>

namespace OstrelSim {
namespace {

using PayloadFields::putBytes;
using PayloadFields::putText;

constexpr uint8_t kIdentifyPhysicalDrive = 0x15;
constexpr uint16_t kNonSasNumberBase = 128;
constexpr uint16_t kSolidStateFlag = 0x20;

uint16_t deviceNumber(const Request &request, const ControllerModel &controller)
{
    uint8_t low = static_cast<uint8_t>(controller.swappedDriveNumbers ? request.parameter : request.parameter >> 24);
    uint16_t index = static_cast<uint16_t>((request.index & 0xFF00) | low);
    return controller.sas ? index : static_cast<uint16_t>(index - kNonSasNumberBase);
}

// sDriveModel: the vendor in 8 characters, then the product in 16, as INQUIRY data has them.
std::string model(const TargetModel &target)
{
    std::string vendor = target.vendorId;
    vendor.resize(8, ' ');
    std::string product = target.productId;
    product.resize(16, ' ');
    return vendor + product;
}

std::string firmwareRevision(const Device &device)
{
    return device.firmware ? device.firmware->revision() : device.target->firmwareRevision;
}

void identifyPhysicalDrive(Exchange &exchange)
{
    const ControllerModel &controller = *exchange.device().controller;
    const Device *device = controller.numberedDevice(deviceNumber(exchange.request(), controller));
    if (device == nullptr) {
        exchange.refuseField();
        return;
    }
    const TargetModel &target = *device->target;
    _PHYSICAL_DRIVE_STATUS reply{};
    reply.wBlockSize = target.blockSize;
    reply.dwTotalBlocks = static_cast<uint32_t>(std::min<uint64_t>(target.blocks, UINT32_MAX));
    reply.qwBIGTotalBlockCount = target.blocks;
    putText(reply.sDriveModel, model(target));
    // An expander's product id stands where a drive's serial number does.
    putText(reply.sDriveSerialNumber,
            device->kind == DeviceKind::Expander ? model(target).substr(8) : target.serialNumber);
    putText(reply.sDriveFirmwareRevision, firmwareRevision(*device));
    putText(reply.sPhysicalPort, target.port);
    reply.bPhysicalBox = target.box;
    reply.bPhysicalBay = target.bay;
    reply.dwRPM = target.rpm;
    reply.bDeviceType = target.deviceType;
    putBytes(reply.bWWID, target.wwid);
    reply.bBoxIndex = target.boxIndex;
    reply.wExtraDeviceFlags = target.solidState ? kSolidStateFlag : 0;
    PayloadFields::putPathBlock(reinterpret_cast<uint8_t *>(&reply) +
                                    offsetof(_PHYSICAL_DRIVE_STATUS, bRedundantPathPresentMap),
                                target.paths, target.activePath);
    exchange.sendRecord(reply);
}

} // namespace

void addPhysicalDeviceIdentify(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kIdentifyPhysicalDrive, identifyPhysicalDrive);
    }
}

} // namespace OstrelSim
