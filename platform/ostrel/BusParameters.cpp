/*
 * Builds the reply that describes one enclosure. The request parameter picks the enclosure from
 * the controller's model, and the fixed structure is filled from that enclosure, the drives in its
 * box and those of its SEPs and expanders that can be reached. A large controller's reply also
 * gets extended drive maps behind the structure before it is sent.
 */
#include "platform/ostrel/BusParameters.h"

#include "commands/payloads/SenseBusParameters.h"
#include "platform/ostrel/PayloadFields.h"
#include "platform/ostrel/ReplyBuffer.h"

#include <cstddef>

namespace OstrelSim {
namespace {

using PayloadFields::driveMap;
using PayloadFields::extendedMapBytes;
using PayloadFields::putLegacyDriveMap;
using PayloadFields::putText;
using PayloadFields::setMapBits;

constexpr uint8_t kSenseBusParameters = 0x65;
constexpr uint16_t kExternalConnection = 0x0001;

// The enclosure's revision is its SEP's firmware unless the description names another, so that
// a flash shows in both.
std::string revision(const EnclosureModel &model)
{
    if (!model.firmwareRevision.empty())
        return model.firmwareRevision;
    // The first SEP that can be reached supplies the revision; with none the text is empty.
    for (const Device *sep : model.seps) {
        if (sep->reachable())
            return sep->firmware->revision();
    }
    return {};
}

void putInquiry(_BOX_INQUIRY_DATA &inquiry, const EnclosureModel &model)
{
    inquiry.bPeripheralType = 0x0D; // enclosure services
    // In INQUIRY data the additional length counts only what follows byte 4, hence the size less
    // five.
    inquiry.bAdditionalLength = sizeof inquiry - 5;
    putText(inquiry.sVendorID, model.vendorId, ' ');
    putText(inquiry.sProductID, model.productId, ' ');
    putText(inquiry.sProductRevision, revision(model), ' ');
}

// Lists the reachable SEPs and expanders without gaps, each counter being also the next free slot.
// Of three SEPs with the second unreachable, the first and third fill slots 0 and 1 and bSEPCount
// is 2. The model must not hold more reachable ones than the reply's arrays have slots.
void putDevices(_SENSE_BUS_PARAMETERS &reply, const EnclosureModel &model)
{
    uint8_t seps = 0;
    for (const Device *sep : model.seps) {
        if (!sep->reachable())
            continue;
        reply.bSEPDeviceTypes[seps] = sep->target->sepType;
        // The counter moves on only with this second write, so that a SEP's type and number share
        // one index.
        reply.wSEPDeviceNumbers[seps++] = sep->target->number;
    }
    reply.bSEPCount = seps;
    uint8_t expanders = 0;
    for (const Device *expander : model.expanders) {
        if (expander->reachable())
            reply.wExpanderDeviceNumbers[expanders++] = expander->target->number;
    }
    reply.bExpanderCount = expanders;
}

// The installed, bus and box maps all show the same drives, those of the enclosure's own box.
void putDriveMaps(_SENSE_BUS_PARAMETERS &reply, const std::vector<uint16_t> &drives)
{
    putLegacyDriveMap(reply.dwInstalledDriveMap, reply.pbBigInstalledDriveMap, drives);
    putLegacyDriveMap(reply.dwBusMap, reply.pbBigBusMap, drives);
    setMapBits(reply.pbBigBoxMap, sizeof reply.pbBigBoxMap, drives);
}

void senseBusParameters(Exchange &exchange)
{
    const ControllerModel &controller = *exchange.device().controller;
    uint32_t parameter = exchange.request().parameter;
    // The casts cut the parameter into its two low bytes: 0x0203 asks for index 3 with selector 2.
    // Higher bits are ignored.
    const Device *found = controller.enclosure(static_cast<uint8_t>(parameter), static_cast<uint8_t>(parameter >> 8));
    if (found == nullptr) {
        exchange.refuseField();
        return;
    }
    const EnclosureModel &model = *found->enclosure;
    std::vector<uint16_t> drives = controller.driveNumbersIn(model.boxIndex);
    // Zeroed first, so that unused slots and fields not set below go out as zeros.
    _SENSE_BUS_PARAMETERS reply{};
    putInquiry(reply.boxInquiryData, model);
    reply.bInquiryValid = model.inquiryValid ? 1 : 0;
    reply.bPhysicalBox = model.box;
    reply.alarmData.bAlarmStatus = model.alarmStatus;
    reply.alarmData.bTempStatus = model.temperatureStatus;
    reply.alarmData.bValidAlarmBits = model.validAlarmBits;
    // The external bit is added to the model's own flags and takes none away: 0x0010 on an
    // external enclosure becomes 0x0011.
    reply.wConnectionFlags = static_cast<uint16_t>(model.connectionFlags | (model.external ? kExternalConnection : 0));
    reply.bSCSITargetID = model.targetId;
    putText(reply.sPhysicalPort, model.port);
    putDriveMaps(reply, drives);
    reply.bBayCount = model.bays;
    putText(reply.sChassisSerialNumber, model.serialNumber);
    putDevices(reply, model);
    reply.wMaximumPhysicalDevicesSupported = controller.maxPhysicalDrives;
    // The path fields are written through a byte pointer that starts at bRedundantPathPresentMap,
    // not by name, so the structure's layout from there on must agree with what putPathBlock
    // writes.
    PayloadFields::putPathBlock(reinterpret_cast<uint8_t *>(&reply) +
                                    offsetof(_SENSE_BUS_PARAMETERS, bRedundantPathPresentMap),
                                model.paths, model.activePath);
    // Counts the fixed part alone; the total length is left to finish, which runs after the maps
    // are appended.
    reply.dwFixedStructureLength = sizeof reply;
    ReplyBuffer buffer(reply);
    if (controller.large()) {
        // One map serves all three areas; each entry names its own two-byte offset field.
        std::vector<uint8_t> map = driveMap(extendedMapBytes(controller.maxPhysicalDrives), drives);
        buffer.appendAreas({{offsetof(_SENSE_BUS_PARAMETERS, wOffsetToExtendedInstalledDriveMap), 2, map},
                            {offsetof(_SENSE_BUS_PARAMETERS, wOffsetToExtendedBusMap), 2, map},
                            {offsetof(_SENSE_BUS_PARAMETERS, wOffsetToExtendedBoxMap), 2, map}});
    }
    exchange.sendData(buffer.finish(offsetof(_SENSE_BUS_PARAMETERS, dwTotalStructureLength)));
}

} // namespace

void addBusParameters(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSenseBusParameters, senseBusParameters);
    }
}

} // namespace OstrelSim
