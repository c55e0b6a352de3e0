/*
 * Builds the replies to the two BMIC commands by which a controller describes itself, from its
 * ControllerModel and the devices that are reachable at that moment. The identify reply is filled
 * in steps that depend on each other: base flags first, then the RAID features, then the remaining
 * flags, and last the extended drive maps of a large controller behind the fixed record. The
 * subsystem reply has a fixed size and carries serial numbers, ports and the host node name.
 * Neither handler changes the model.
 */
#include "platform/ostrel/ControllerIdentity.h"

#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/SubsystemParameters.h"
#include "platform/ostrel/PayloadFields.h"
#include "platform/ostrel/ReplyBuffer.h"

#include <algorithm>
#include <cstddef>

namespace OstrelSim {
namespace {

using PayloadFields::driveMap;
using PayloadFields::extendedMapBytes;
using PayloadFields::putBytes;
using PayloadFields::putLegacyDriveMap;
using PayloadFields::putText;

constexpr uint8_t kIdentifyController = 0x11;
constexpr uint8_t kSenseSubsystemInformation = 0x66;
constexpr uint8_t kSasFeatures = 0x20;
constexpr uint8_t kDriveGroups = 0x10;
constexpr uint8_t kLargeLogicalDrives = 0x80;
// Bytes and bits of pbFeaturesSupported.
constexpr std::size_t kTripleMirrorByte = 5;
constexpr uint8_t kTripleMirror = 0x02;
constexpr uint8_t kNwayMirroring = 0x01; // of byte 5
constexpr uint8_t kUfq = 0x10;           // of byte 0
constexpr uint8_t kSplitMirror = 0x40;   // of byte 0
constexpr std::size_t kOnlineSplitMirrorByte = 4;
constexpr uint8_t kOnlineSplitMirror = 0x40;
// bVKTSupport in 0xC0-0xC9 announces dual parity.
constexpr uint8_t kDualParity = 0xC0;
// From here on, masks without a field note belong to dwYetMoreControllerFlags, except kGasGauge
// and kDriveAuthentication, which go into dwEvenMoreControllerFlags. Keep the two words apart: bit
// 12 is kNoActiveActiveSubmode in one and kGasGauge in the other.
constexpr uint32_t kMpg = 1u << 4;
constexpr uint32_t kPredictiveSpareRebuild = 1u << 15; // of dwEvenMoreControllerFlags
constexpr uint32_t kNoRaid5 = 1u << 0;
constexpr uint32_t kNoActiveActiveSubmode = 1u << 12;
constexpr uint32_t kMultiPathFlag = 1u << 17;
constexpr uint32_t kZoningFlag = 1u << 19;
constexpr uint32_t kEvenMoreFlagsValid = 1u << 20;
constexpr uint32_t kLargePhysicalDrives = 1u << 9; // of dwEvenMoreControllerFlags
constexpr uint32_t kSplitCache = 1u << 13;         // of dwEvenMoreControllerFlags
constexpr uint32_t kHbaModeSupported = 1u << 25;
constexpr uint32_t kGasGauge = 1u << 12;
constexpr uint32_t kDriveAuthentication = 1u << 14;
constexpr uint32_t kAlternateCacheAlgorithm = 1u << 10;
constexpr uint8_t kUseExtendedCount = 0xFF;

// An expander counts only if both it and its enclosure are reachable; reachable() adds 0 or 1 to
// the sum.
uint8_t presentExpanders(const ControllerModel &model)
{
    std::size_t count = 0;
    for (const Device *enclosure : model.presentEnclosures()) {
        for (const Device *expander : enclosure->enclosure->expanders)
            count += expander->reachable();
    }
    return static_cast<uint8_t>(count);
}

// Has to run after identifyController has given bMoreControllerFlags and dwYetMoreControllerFlags
// their first values, since it adds bits to them. It assigns dwEvenMoreControllerFlags outright,
// so bits of that word that come from elsewhere in the model must be added after the call.
void putRaidFeatures(_IDENTIFY_CONTROLLER &reply, const RaidFeatures &raid)
{
    reply.bMoreControllerFlags |=
        (raid.driveGroups ? kDriveGroups : 0) | (raid.largeLogicalDrives ? kLargeLogicalDrives : 0);
    reply.pbFeaturesSupported[kTripleMirrorByte] |=
        (raid.tripleMirror ? kTripleMirror : 0) | (raid.nwayMirroring ? kNwayMirroring : 0);
    reply.pbFeaturesSupported[0] |= (raid.ufq ? kUfq : 0) | (raid.splitMirror ? kSplitMirror : 0);
    reply.pbFeaturesSupported[kOnlineSplitMirrorByte] |= raid.onlineSplitMirror ? kOnlineSplitMirror : 0;
    reply.bVKTSupport = raid.raid6 ? kDualParity : 0;
    // Both features are announced in dwEvenMoreControllerFlags, so either one also raises the
    // valid bit in dwYetMoreControllerFlags.
    const bool evenMore = raid.largePhysicalDrives || raid.predictiveSpareRebuild;
    // The RAID 5 bit is inverted: it is set when the feature is missing, so a default RaidFeatures
    // leaves it clear.
    reply.dwYetMoreControllerFlags = reply.dwYetMoreControllerFlags | (raid.raid5 ? 0 : kNoRaid5) |
                                     (raid.noActiveActiveSubmode ? kNoActiveActiveSubmode : 0) | (raid.mpg ? kMpg : 0) |
                                     (evenMore ? kEvenMoreFlagsValid : 0);
    reply.dwEvenMoreControllerFlags = (raid.largePhysicalDrives ? kLargePhysicalDrives : 0) |
                                      (raid.predictiveSpareRebuild ? kPredictiveSpareRebuild : 0);
    reply.wMaximumPhysicalDrivesPerLogicalUnit = raid.drivesPerArray;
    reply.wMaximumRAID01StripeSize = raid.maxStripeRaid01;
    reply.wMaximumRAID45StripeSize = raid.maxStripeRaid45;
    reply.wMaximumRAID6StripeSize = raid.maxStripeRaid6;
}

void identifyController(Exchange &exchange)
{
    const ControllerModel &model = *exchange.device().controller;
    std::vector<uint16_t> present = model.numbersOf(DeviceKind::PhysicalDrive);
    std::vector<uint16_t> external = model.externalDriveNumbers();
    std::vector<uint16_t> nonDisk = model.tapeNumbers();
    uint16_t logicalDrives = model.logicalDriveCount();
    _IDENTIFY_CONTROLLER reply{};
    // The byte stops at 255 while the wide field carries the real count: 20 drives give 20 in
    // both, 300 drives give 255 here and 300 below.
    reply.bConfiguredLogicalDrives =
        static_cast<uint8_t>(logicalDrives < kUseExtendedCount ? logicalDrives : kUseExtendedCount);
    reply.wExtendedLogicalUnitCount = logicalDrives;
    putText(reply.sRAMFirmwareRev, model.firmwareRevision);
    putText(reply.sROMFirmwareRev, model.firmwareRevision);
    putLegacyDriveMap(reply.dwDrivePresentMap, reply.pbBigDrivePresentMap, present);
    putLegacyDriveMap(reply.dwExternalDriveMap, reply.pbBigExternalDriveMap, external);
    putLegacyDriveMap(reply.dwNonDiskMap, reply.pbBigNonDiskMap, nonDisk);
    reply.dwBoardID = model.boardId;
    reply.bProtocolChipCount = model.protocolChipCount;
    reply.bDrivesPerBus = model.drivesPerBus;
    // A plain assignment, which would wipe the drive-group and large-drive bits if it came after
    // putRaidFeatures.
    reply.bMoreControllerFlags = model.sas ? kSasFeatures : 0;
    reply.wMaximumLogicalDevicesSupported = model.maxLogicalDrives;
    reply.wMaximumPhysicalDevicesSupported = model.maxPhysicalDrives;
    reply.bEnclosureCount = static_cast<uint8_t>(model.presentEnclosures().size());
    reply.bExpanderCount = presentExpanders(model);
    reply.dwYetMoreControllerFlags = (model.multiPath ? kMultiPathFlag : 0) | (model.zoning ? kZoningFlag : 0);
    putRaidFeatures(reply, model.raid);
    reply.dwYetMoreControllerFlags = reply.dwYetMoreControllerFlags | (model.hbaModeSupported ? kHbaModeSupported : 0) |
                                     (model.splitCache ? kEvenMoreFlagsValid : 0) |
                                     (model.alternateCacheAlgorithm ? kAlternateCacheAlgorithm : 0);
    // Split cache is the third feature that needs the valid bit, which the statement before has
    // raised for it; the bit itself is added here because putRaidFeatures has just overwritten
    // this word.
    reply.dwEvenMoreControllerFlags = reply.dwEvenMoreControllerFlags | (model.splitCache ? kSplitCache : 0);
    reply.dwEvenMoreControllerFlags = reply.dwEvenMoreControllerFlags | (model.gasGauge ? kGasGauge : 0) |
                                      (model.driveAuthentication ? kDriveAuthentication : 0);
    reply.bPCISlot = model.slot;
    reply.dwFixedStructureLength = sizeof reply;
    putText(reply.sVendorID, model.vendorId, ' ');
    putText(reply.sProductID, model.productId, ' ');
    ReplyBuffer buffer(reply);
    // With more than 32 logical or 128 physical drives supported, the same three number lists are
    // sent again as extended maps. All three maps are sized by the supported number of physical
    // drives, not by the highest number present.
    if (model.large()) {
        std::size_t bytes = extendedMapBytes(model.maxPhysicalDrives);
        buffer.appendAreas(
            {{offsetof(_IDENTIFY_CONTROLLER, wOffsetToExtendedDrivePresentMap), 2, driveMap(bytes, present)},
             {offsetof(_IDENTIFY_CONTROLLER, wOffsetToExtendedExternalDriveMap), 2, driveMap(bytes, external)},
             {offsetof(_IDENTIFY_CONTROLLER, wOffsetToExtendedNonDiskMap), 2, driveMap(bytes, nonDisk)}});
    }
    exchange.sendData(buffer.finish(offsetof(_IDENTIFY_CONTROLLER, dwTotalStructureLength)));
}

// Sorts the ports into the internal and external arrays, each with its own index, keeping the
// order of the list within each group. An internal, an external and another internal port fill
// internal entries 0 and 1 and external entry 0, and the counts become 2 and 1.
void putPorts(_SUBSYSTEM_PARAMETERS &reply, const std::vector<ControllerPort> &ports)
{
    uint8_t internal = 0;
    uint8_t external = 0;
    for (const ControllerPort &port : ports) {
        // A reference, so that the increment at the end of the loop body advances the right
        // counter. It must stay last, because the name and the SAS address go to the same index of
        // two parallel arrays.
        uint8_t &count = port.external ? external : internal;
        _PHYSICAL_PORT_INFO &info = port.external ? reply.externalPortInfo[count] : reply.internalPortInfo[count];
        _ADDITIONAL_PHYSICAL_PORT_INFO &more =
            port.external ? reply.additionalExternalPortInfo[count] : reply.additionalInternalPortInfo[count];
        putText(info.sPhysicalPort, port.name);
        putBytes(more.bSASAddress, port.sasAddress);
        ++count;
    }
    reply.bInternalPortCount = internal;
    reply.bExternalPortCount = external;
}

void senseSubsystemInformation(Exchange &exchange)
{
    const ControllerModel &model = *exchange.device().controller;
    _SUBSYSTEM_PARAMETERS reply{};
    reply.bControllerSlotNumber = model.slot;
    putText(reply.sChassisSerialNumber, model.chassisSerialNumber);
    putText(reply.sControllerSerialNumber, model.serialNumber);
    putText(reply.sCacheSerialNumber, model.cacheSerialNumber);
    putPorts(reply, model.ports);
    putText(reply.sProductID, model.productId, ' ');
    // A longer node name is cut to the field, and an empty one leaves the zeros of the initialised
    // reply.
    std::copy_n(model.host.nodeName.begin(), std::min<std::size_t>(model.host.nodeName.size(), sizeof reply.bNodeName),
                reply.bNodeName);
    reply.dwTotalStructureLength = sizeof reply;
    exchange.sendRecord(reply);
}

} // namespace

void addControllerIdentity(ResponderTable &table)
{
    // Host bus adapters are included here, though the flash and maintenance commands are not
    // registered for them. The handlers dereference the device's controller model, so a kind added
    // to this list must have one.
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice, DeviceKind::HostBusAdapter}) {
        table.add(kind, RequestFamily::Bmic, kIdentifyController, identifyController);
        table.add(kind, RequestFamily::Bmic, kSenseSubsystemInformation, senseSubsystemInformation);
    }
}

} // namespace OstrelSim
