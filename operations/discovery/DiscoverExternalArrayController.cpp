/*
 * Turns the external array controllers behind a local one into devices of the tree. The local
 * controller's physical LUN report gives their pass-through addresses; identifying each through
 * the local controller then gives its names, firmware and port data, and its own
 * device-identification page gives further addresses. The schema object has to exist before the
 * identification, which needs its target number, and it is published below the local controller
 * last, with its attributes already set. The helpers share no state beyond the external controller
 * and the reply handed to them.
 */
#include "operations/discovery/DiscoverExternalArrayController.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/discovery/FilterSASControllerFeatures.h"

#include "core/Filter.h"
#include "core/UniqueIdTag.h"
#include "foundation/TextUtilities.h"
#include "schema/ArrayController.h"
#include "schema/ExternalArrayController.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "transport/ReportPhysicalLunsType2.h"
#include "transport/VPDPage83.h"

#include <cstddef>
#include <cstring>

namespace Operations {

namespace {

using ExternalPtr = Common::shared_ptr<Schema::ExternalArrayController>;

constexpr uint8_t kControllerLun = 7;
constexpr int kPaths = 8;
constexpr int kWWIDBytes = 8;

// The designators of the device-identification page that name the controller's addresses.
constexpr uint8_t kVendorSpecific = 0;
constexpr uint8_t kNAA = 3;
constexpr uint8_t kTBMAddressAt = 16;
constexpr uint8_t kShortestTBMDesignator = kTBMAddressAt + 4;
constexpr uint8_t kNAADesignator = 8;

// Offered on a local array controller that has the SAS features; the location is looked at
// first, so a controller without one is never asked about its features.
class DiscoverExternalArrayControllerFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (!device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL)) {
            Core::FilterReturn answer;
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return answer;
        }
        return FilterSASControllerFeatures().Evaluate(device);
    }
};

// The external controller is reached through the local controller's handle, and just the address
// copied from the LUN entry tells it apart. The copy takes the full size of the target's address
// field, so the entry has to supply that many bytes.
OSTREL_PASSTHRU_TARGET targetOf(void *handle, const LunEntry &entry)
{
    OSTREL_PASSTHRU_TARGET target{};
    target.handle = handle;
    std::memcpy(target.address, entry.address(), sizeof target.address);
    return target;
}

void publishPort(AttributeWriter &writer, const _PHYSICAL_DRIVE_STATUS &reply)
{
    const Common::string port = Common::fromFixedField(reply.sPhysicalPort, sizeof reply.sPhysicalPort);
    if (port == "  ")
        return;
    writer.text(ATTR_NAME_CONTROLLER_PORT, port == "??" ? Common::string(ATTR_VALUE_CONTROLLER_PORT_UNKNOWN) : port);
}

void publishActivePort(AttributeWriter &writer, const _PHYSICAL_DRIVE_STATUS &reply)
{
    const int path = reply.bActivePathNumber;
    // The range check comes first: it keeps the shift and the later read within the eight paths.
    // Path 3, for example, counts when bit 0x08 of the map is set.
    if (path >= kPaths || (reply.bRedundantPathPresentMap & (1u << path)) == 0)
        return;
    // The eight port fields lie back to back: reached from the reply's bytes, as one field cannot
    // be indexed past its own two characters.
    const auto *bytes = reinterpret_cast<const char *>(&reply);
    // Two characters per path: path 3 is read 6 bytes after the start of the first port field.
    writer.text(ATTR_NAME_ACTIVE_PORT,
                Common::fromFixedField(bytes + offsetof(_PHYSICAL_DRIVE_STATUS, sMultiPathPort1) + 2 * path, 2));
}

void publishIdentity(Schema::ExternalArrayController &external, const _PHYSICAL_DRIVE_STATUS &reply)
{
    AttributeWriter writer(external);
    // The model field holds two texts: the vendor in its first 8 bytes and the product in the next
    // 16.
    writer.text(ATTR_NAME_VENDOR_ID, Common::fromFixedField(reply.sDriveModel, 8));
    writer.text(ATTR_NAME_PRODUCT_ID, Common::fromFixedField(reply.sDriveModel + 8, 16));
    writer.text(ATTR_NAME_FIRMWARE_REVISION,
                Common::fromFixedField(reply.sDriveFirmwareRevision, sizeof reply.sDriveFirmwareRevision));
    publishPort(writer, reply);
    writer.text(ATTR_NAME_WWID, Common::toHexString(reply.bWWID, kWWIDBytes, Common::string()));
    publishActivePort(writer, reply);
}

// The first 8-byte NAA designator is the controller's own name; each later one is the
// enclosure's address, the last one met winning.
void publishAddresses(Schema::ExternalArrayController &external)
{
    VPDPage83 page;
    // A page that cannot be read leaves out the addresses but not the controller: Visit gets no
    // word of it and publishes what the identification gave.
    if (!page.execute(external))
        return;
    AttributeWriter writer(external);
    bool first = true;
    for (const IdentificationDescriptor &descriptor : page) {
        const auto *designator = reinterpret_cast<const unsigned char *>(descriptor.identifier.c_str());
        // The dotted quad takes bytes 16 to 19, so 20 is the shortest length that holds it; a
        // shorter vendor designator is passed over.
        if (descriptor.identifierType == kVendorSpecific && descriptor.identifierLength >= kShortestTBMDesignator) {
            writer.text(ATTR_NAME_TBM_ADDRESS, Common::toDottedQuad(designator + kTBMAddressAt));
        } else if (descriptor.identifierType == kNAA && descriptor.identifierLength == kNAADesignator) {
            // With designators A, B and C, A just clears the flag, B is written and C is written
            // over it. An NAA designator of another length does not count as the first.
            if (!first)
                writer.text(ATTR_NAME_ENCLOSURE_ADDRESS,
                            Common::toHexString(designator, kNAADesignator, Common::string()));
            first = false;
        }
    }
}

} // namespace

DiscoverExternalArrayController::DiscoverExternalArrayController() : Core::DeviceOperation(7)
{
}

Common::string DiscoverExternalArrayController::GetName()
{
    return OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS;
}

int DiscoverExternalArrayController::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverExternalArrayController::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverExternalArrayControllerFilter());
}

Core::OperationReturn DiscoverExternalArrayController::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result;
    ConcreteSCSIDevice &scsi = controller;
    // One controller is used through two interfaces: the SCSI side reports the LUNs and lends its
    // handle, the BMIC side carries the identification.
    BMICDevice &bmic = controller;
    ReportPhysicalLunsType2 luns;
    // When the LUN report fails, no external controller is added and the result stays the default
    // one, as for a list without entries of type 7.
    if (!luns.execute(scsi))
        return result;
    const Core::DevicePtr controlling = Schema::FindController(controller.GetSharedThis());
    for (const LunEntry &entry : luns) {
        if (entry.deviceType() != kControllerLun)
            continue;
        const ExternalPtr external(new Schema::ExternalArrayController(targetOf(scsi.getHandle(), entry)));
        // A fresh reply for each entry, so nothing of the previous controller carries over. It is
        // dereferenced after the success check, not before.
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
        result = Schema::IdentifyPhysicalDevice(controlling, bmic, external->GetTargetNumber(), reply,
                                                Core::UniqueIdTag::kExternalController);
        if (!result.IsSuccess())
            return result;
        publishIdentity(*external, *reply);
        publishAddresses(*external);
        Publish(&controller, external);
    }
    return result;
}

} // namespace Operations
