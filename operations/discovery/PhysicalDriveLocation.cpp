/*
 * Publishes where a drive sits, from its identify reply. The context flags, not the reply, choose
 * the attributes: with SAS a drive gets port, box and bay; in a storage system without SAS it gets
 * box, bay, bus and target id; with neither it gets bus and target id alone. The phy count and the
 * summary of redundant paths are separate calls on the same reply.
 */
#include "operations/discovery/PhysicalDriveLocation.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/discovery/DrivePathList.h"

#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"

namespace Operations {

namespace {

constexpr uint8_t kUnknown = 0xFF;

// Only 0xFF gives the caller's text; 0 is formatted as an ordinary number.
Common::string numberOrUnknown(uint8_t value, const char *unknown)
{
    return value == kUnknown ? Common::string(unknown) : Common::toString(value);
}

void publishPort(AttributeWriter &writer, const _PHYSICAL_DRIVE_STATUS &reply)
{
    const Common::string port = Common::fromFixedField(reply.sPhysicalPort, sizeof reply.sPhysicalPort);
    if (port.empty() || port == "  ")
        return;
    writer.text(ATTR_NAME_PORT, port == "??" ? Common::string(ATTR_VALUE_PORT_UNKNOWN) : port);
}

} // namespace

void PublishDriveLocation(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply, const DriveLocationContext &where)
{
    AttributeWriter writer(drive);
    if (where.sas)
        publishPort(writer, reply);
    // Box and bay are written whether known or not, so 0xFF appears as the unknown text instead of
    // leaving the attribute out.
    if (where.sas || where.storageSystem) {
        writer.text(ATTR_NAME_BOX, numberOrUnknown(reply.bPhysicalBox, ATTR_VALUE_BOX_UNKNOWN));
        writer.text(ATTR_NAME_BAY, numberOrUnknown(reply.bPhysicalBay, ATTR_VALUE_BAY_UNKNOWN));
        // A list of one record has no text and, like every empty value, is not published.
        if (where.multiPath) {
            Core::AttributePublisher::PublishAttribute(
                drive, Core::Attribute(ATTR_NAME_MULTI_DOMAIN_PATHS, Core::AttributeValue(DrivePathList(reply))));
        }
    }
    if (!where.sas) {
        writer.number(ATTR_NAME_SCSI_BUS, reply.bSCSIBus);
        writer.number(ATTR_NAME_SCSI_ID, reply.bSCSIID);
    }
}

void PublishPhyCount(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply, const DriveLocationContext &where)
{
    if (where.sas)
        AttributeWriter(drive).number(ATTR_NAME_PHY_COUNT, reply.wPHYCount);
}

void PublishMultiDomainStatus(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply)
{
    // With no redundant path present there is nothing to judge, so no status is written. Otherwise
    // one set bit in the failure map is enough: a failure map of 0x02 gives path failure, 0x00
    // gives OK.
    if (reply.bRedundantPathPresentMap == 0)
        return;
    Core::AttributePublisher::Publish(
        drive, Core::Attribute(ATTR_NAME_MULTI_DOMAIN_STATUS, reply.bRedundantPathFailureMap != 0
                                                                  ? ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                                                  : ATTR_VALUE_MULTI_DOMAIN_STATUS_OK));
}

} // namespace Operations
