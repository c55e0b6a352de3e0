/*
 * Reaches the devices behind an enclosure's controlling device and publishes what an identify
 * reply says about them. enclosureAccess supplies the SCSI facet that forEachDeviceBehind walks,
 * and the walk hands each matching device to the visitor as a passthrough target. The two publish
 * functions work on a reply the caller has already obtained, and publishActivePath also needs the
 * controlling device, to check for multipath support.
 */
#include "operations/common/EnclosureDeviceIdentity.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "schema/FindController.h"
#include "schema/StorageEnclosure.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/ReportPhysicalLunsType2.h"
#include "foundation/HexText.h"
#include "foundation/TextUtilities.h"

#include <cstddef>
#include <cstring>

namespace Operations {

namespace {

constexpr int kPaths = 8;
constexpr int kWWIDBytes = 8;
constexpr int kProductIdLength = 16;

void publishPort(AttributeWriter &writer, const _PHYSICAL_DRIVE_STATUS &reply)
{
    const Common::string port = Common::fromFixedField(reply.sPhysicalPort, sizeof reply.sPhysicalPort);
    if (port == "  ")
        return;
    writer.text(ATTR_NAME_PORT, port == "??" ? Common::string(ATTR_VALUE_PORT_UNKNOWN) : port);
}

bool isPhysicalDeviceOfType(const LunEntry &entry, EnclosureDeviceType type)
{
    // The mask ignores the top two bits of byte 3: 0x40 passes, 0x41 does not.
    return entry.deviceType() == static_cast<unsigned char>(type) && (entry.address()[3] & 0x3F) == 0;
}

OSTREL_PASSTHRU_TARGET targetOf(void *handle, const LunEntry &entry)
{
    // Value-initialised, so fields not set below are zero.
    OSTREL_PASSTHRU_TARGET target{};
    target.handle = handle;
    std::memcpy(target.address, entry.address(), sizeof target.address);
    return target;
}

} // namespace

bool supportsMultiPath(const Core::DevicePtr &controlling)
{
    Core::DeviceFinder finder(controlling);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    const Core::DevicePtr controller = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    return controller.get() != nullptr &&
           controller->HasPrivateAttributeValue(ATTR_NAME_MULTI_PATH_SUPPORTED, ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE);
}

EnclosureAccess enclosureAccess(Schema::StorageEnclosure &enclosure)
{
    // The search starts at the parent, not at the enclosure itself.
    const Core::DevicePtr controlling = Schema::FindController(enclosure.GetParent());
    auto *bmic = dynamic_cast<ConcreteBMICDevice *>(controlling.get());
    auto *scsi = dynamic_cast<ConcreteSCSIDevice *>(controlling.get());
    // A null controlling device also ends here, since a dynamic_cast of null gives null. The
    // pointers returned otherwise own nothing, so the device must be kept alive elsewhere while
    // they are used.
    if (bmic == nullptr || scsi == nullptr)
        return {};
    return {bmic, scsi, enclosure.GetPrivateAttribute(ATTR_NAME_BOX_INDEX).as<unsigned char>()};
}

bool forEachDeviceBehind(ConcreteSCSIDevice &controlling, EnclosureDeviceType type, const EnclosureDeviceVisit &visit)
{
    ReportPhysicalLunsType2 luns;
    if (!luns.execute(controlling))
        return false;
    for (const LunEntry &entry : luns) {
        if (!isPhysicalDeviceOfType(entry, type))
            continue;
        // A visitor that stops the walk early still leaves the answer true; false is kept for a
        // report that could not be read.
        if (!visit(targetOf(controlling.getHandle(), entry)))
            break;
    }
    return true;
}

void publishIdentity(Core::Device &device, const _PHYSICAL_DRIVE_STATUS &reply, const char *productId)
{
    AttributeWriter writer(device);
    publishPort(writer, reply);
    // Box numbers 0 and 255 are not published, so any earlier box stays.
    if (reply.bPhysicalBox != 0 && reply.bPhysicalBox != 255)
        writer.number(ATTR_NAME_BOX, reply.bPhysicalBox);
    writer.text(ATTR_NAME_VENDOR_ID, Common::fromFixedField(reply.sDriveModel, 8));
    // productId has to point at 16 readable characters, as the length is fixed here and not taken
    // from the caller.
    writer.text(ATTR_NAME_PRODUCT_ID, Common::fromFixedField(productId, kProductIdLength));
    writer.text(ATTR_NAME_FIRMWARE_REVISION,
                Common::fromFixedField(reply.sDriveFirmwareRevision, sizeof reply.sDriveFirmwareRevision));
    writer.text(ATTR_NAME_WWID, Common::toHexString(reply.bWWID, kWWIDBytes, Common::string()));
}

void publishActivePath(Core::Device &device, const Core::DevicePtr &controlling, const _PHYSICAL_DRIVE_STATUS &reply)
{
    const int path = reply.bActivePathNumber;
    // The range test comes before the shift and the offsets below, which hold only for paths 0 to
    // 7. Path 2 needs bit 0x04 in the map; its port is then the two characters at offset 4 and its
    // box the byte at offset 2.
    if (!supportsMultiPath(controlling) || path >= kPaths || (reply.bRedundantPathPresentMap & (1u << path)) == 0)
        return;
    // The eight ports and the eight boxes lie back to back in the reply: reached from its bytes, as
    // one field cannot be indexed past its own two characters.
    const auto *bytes = reinterpret_cast<const char *>(&reply);
    const char *port = bytes + offsetof(_PHYSICAL_DRIVE_STATUS, sMultiPathPort1) + 2 * path;
    // The cast keeps a box above 127 from turning negative where char is signed.
    const auto box = static_cast<uint8_t>(bytes[offsetof(_PHYSICAL_DRIVE_STATUS, bMultiPathBox1) + path]);
    AttributeWriter writer(device);
    writer.text(ATTR_NAME_ACTIVE_PATH_PORT, Common::fromFixedField(port, 2));
    writer.number(ATTR_NAME_ACTIVE_PATH_BOX, box);
}

} // namespace Operations
