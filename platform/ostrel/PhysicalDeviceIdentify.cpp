/*
 * Answers an identify request for one numbered physical device with a fixed-size record built from
 * its model. The handler resolves the number through numberedTarget, refuses the field when no
 * device has it, and otherwise fills a zeroed record and sends it. Most values come from the
 * described target, but the firmware revision and the active path follow the device's firmware
 * object when it has one. Registration ties the same handler to array controllers and remote
 * devices, since the controller's model settles how their numbers are read.
 */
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
// This flag and the next are separate bits of wExtraDeviceFlags, so a solid-state drive with an
// erase word reports both, 0x20 | 0x10 = 0x30.
constexpr uint16_t kSolidStateFlag = 0x20;
constexpr uint16_t kEraseStatePresent = 0x10;

// Joins the two halves of the number; the low byte of the drive field is ignored. Parameter
// 0x05000000 with index 0x0100 gives 0x0105 = 261, which stays 261 with SAS features and becomes
// 261 - 128 = 133 without. A non-SAS index below 128 wraps around 16 bits, so 0 turns into 65408.
uint16_t deviceNumber(const Request &request, const ControllerModel &controller, bool swapped)
{
    uint8_t low =
        static_cast<uint8_t>(swapped && controller.swappedDriveNumbers ? request.parameter : request.parameter >> 24);
    uint16_t index = static_cast<uint16_t>((request.index & 0xFF00) | low);
    return controller.sas ? index : static_cast<uint16_t>(index - kNonSasNumberBase);
}

// sDriveModel: the vendor in 8 characters, then the product in 16, as INQUIRY data has them.
std::string model(const TargetModel &target)
{
    // The resize pads a short vendor and cuts a long one, so the product starts at character 8.
    // The expander's serial number relies on that when it takes the text from there.
    std::string vendor = target.vendorId;
    vendor.resize(8, ' ');
    std::string product = target.productId;
    product.resize(16, ' ');
    return vendor + product;
}

// A device with a firmware object reports that object's revision; one without falls back to its
// description.
std::string firmwareRevision(const Device &device)
{
    return device.firmware ? device.firmware->revision() : device.target->firmwareRevision;
}

// The described path holds until the firmware counts an activation. After that the path for use
// after a reset takes over, provided the target names one.
uint8_t activePath(const Device &device)
{
    const TargetModel &target = *device.target;
    const bool reset = device.firmware && device.firmware->state().activations != 0;
    return reset && target.activePathAfterReset ? *target.activePathAfterReset : target.activePath;
}

// Assigns wExtraDeviceFlags as a whole, so a caller that adds bits of its own must do so
// afterwards.
void putDetails(_PHYSICAL_DRIVE_STATUS &reply, const DriveDetails &details)
{
    const DriveIdentifyFields &fields = details.identify;
    reply.bSCSIBus = fields.scsiBus;
    reply.bSCSIID = fields.scsiId;
    reply.dwReservedBlocks = fields.reservedBlocks;
    reply.bVelmorDriveStamped = fields.stamped;
    reply.bLastFailureReason = fields.lastFailureReason;
    reply.bDeviceFlags = fields.deviceFlags;
    reply.bMoreDeviceFlags = fields.moreDeviceFlags;
    reply.bYetMoreDeviceFlags = fields.yetMoreDeviceFlags;
    reply.bEvenMoreDeviceFlags = fields.evenMoreDeviceFlags;
    reply.bQEVSupport = fields.qevSupport;
    // A drive with an erase word, described or requested, points its reader to the erase state.
    reply.wExtraDeviceFlags =
        static_cast<uint16_t>(fields.extraDeviceFlags | (details.eraseWord != 0 ? kEraseStatePresent : 0));
    reply.bCurrentTemperature = fields.currentTemperature;
    reply.bTemperatureThreshold = fields.temperatureThreshold;
    reply.bMaximumTemperature = fields.maximumTemperature;
    reply.bLogicalBlocksPerPhysicalBlock = fields.logicalBlocksPerPhysicalBlock;
    reply.wPowerOnHours = fields.powerOnHours;
    reply.wPercentEnduranceUsed = fields.percentEnduranceUsed;
    reply.bDriveAuthentication = fields.driveAuthentication;
    reply.bPellisCarrierAuthentication = fields.carrierAuthentication;
    reply.bPellisCarrierApplicationVersion = fields.carrierApplicationVersion;
    reply.bPellisCarrierBootloaderVersion = fields.carrierBootloaderVersion;
    reply.wPHYCount = static_cast<uint16_t>(details.phys.size());
    for (std::size_t i = 0; i < details.phys.size(); ++i) {
        reply.bPHYConnectedDeviceType[i] = details.phys[i].attached;
        reply.wPHYToAttachedDeviceIndex[i] = details.phys[i].index;
        reply.bNegotiatedLinkRate[i] = details.phys[i].rate;
    }
}

void identifyPhysicalDrive(Exchange &exchange)
{
    const Device *device = numberedTarget(exchange, true);
    if (device == nullptr) {
        exchange.refuseField();
        return;
    }
    const TargetModel &target = *device->target;
    // The zeroed record matters beyond unset fields: putPathBlock only ORs bits into its two maps
    // and leaves the slots of absent paths alone.
    _PHYSICAL_DRIVE_STATUS reply{};
    reply.wBlockSize = target.blockSize;
    // The 32-bit count saturates instead of wrapping: 0x100000000 blocks read as 0xFFFFFFFF here,
    // while the 64-bit field carries the exact count.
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
    putDetails(reply, target.details);
    // Comes after putDetails, which would overwrite the bit if it were set earlier.
    if (target.solidState)
        reply.wExtraDeviceFlags = reply.wExtraDeviceFlags | kSolidStateFlag;
    // The block is written as raw bytes across consecutive members, starting at the present map,
    // so the record's layout from there on must match the 27 bytes of putPathBlock.
    PayloadFields::putPathBlock(reinterpret_cast<uint8_t *>(&reply) +
                                    offsetof(_PHYSICAL_DRIVE_STATUS, bRedundantPathPresentMap),
                                target.paths, activePath(*device));
    exchange.sendRecord(reply);
}

} // namespace

// The exchange's device must have a controller, as the pointer is followed without a test.
const Device *numberedTarget(Exchange &exchange, bool swapped)
{
    const ControllerModel &controller = *exchange.device().controller;
    return controller.numberedDevice(deviceNumber(exchange.request(), controller, swapped));
}

void addPhysicalDeviceIdentify(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kIdentifyPhysicalDrive, identifyPhysicalDrive);
    }
}

} // namespace OstrelSim
