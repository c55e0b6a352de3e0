/*
 * Adds a phy child to an expander, SEP or physical drive for each phy that its identify reply
 * counts. The three device Visit overloads differ only in the number and tag they pass;
 * discoverPhys finds the controller, runs the identify and calls makePhy for each phy.
 * DiscoverPhyFilter decides which devices qualify, and asks more of physical drives than of the
 * others.
 */
#include "operations/discovery/DiscoverPhy.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "operations/discovery/PhysicalDriveReply.h"

#include "core/Filter.h"
#include "core/UniqueIdTag.h"
#include "foundation/Any.h"
#include "schema/Expander.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/Phy.h"
#include "schema/PhysicalDrive.h"
#include "schema/SEP.h"

namespace Operations {

namespace {

constexpr uint8_t kNothingAttached = 255;

// Expanders and SEPs always; a physical drive of a local controller that has the SAS features.
class DiscoverPhyFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer;
        // The untouched answer lets other device types through; the tests below concern physical
        // drives alone.
        if (!device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
            return answer;
        const Core::DevicePtr controller = Schema::FindController(device);
        if (controller.get() == nullptr ||
            !controller->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL)) {
            // A missing controller and one that is not local get the same reason.
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return answer;
        }
        // From here the drive's answer is whatever the SAS feature filter says of its controller.
        return FilterSASControllerFeatures().Apply(controller);
    }
};

Core::DevicePtr makePhy(const _PHYSICAL_DRIVE_STATUS &reply, uint16_t number)
{
    Core::DevicePtr phy(new Schema::Phy(number));
    AttributeWriter writer(*phy);
    const uint8_t attached = reply.bPHYConnectedDeviceType[number];
    // An empty phy is still listed, with its status alone, as the rate, type and index below
    // describe an attached device.
    if (attached == kNothingAttached) {
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_NOT_ATTACHED);
        return phy;
    }
    writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    writer.text(ATTR_NAME_NEGOTIATED_LINK_RATE,
                Schema::PhysicalDrive::DecodeNegotiatedLinkRate(reply.bNegotiatedLinkRate[number]));
    writer.privateValue(ATTR_NAME_ATTACHED_DEVICE_TYPE, Common::Any(attached));
    // The cast fixes the type given to the Any, an unsigned short, while the device type above
    // goes in as a uint8_t.
    writer.privateValue(ATTR_NAME_ATTACHED_BMIC_INDEX,
                        Common::Any(static_cast<unsigned short>(reply.wPHYToAttachedDeviceIndex[number])));
    return phy;
}

// The tag names the device's kind, so that a refused identify names the SEP or expander whose
// phys it read, not a physical drive of its number.
Core::OperationReturn discoverPhys(Core::Device &device, BMICDevice &facet, uint16_t number, const char *tag)
{
    // The Visit overloads pass one object as both device and facet: as device it takes the
    // children, as facet it goes to the identify.
    const Core::DevicePtr controller = Schema::FindController(device.GetSharedThis());
    if (controller.get() == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> payload;
    const Core::OperationReturn result = Schema::IdentifyPhysicalDevice(controller, facet, number, payload, tag);
    // Children are added only after a successful identify, so a failure adds no phys and its
    // result goes back to the caller.
    if (!result.IsSuccess())
        return result;
    const PhysicalDriveReply reply(payload);
    // phyCount bounds the number that makePhy uses, without a check of its own, to index the
    // reply's per-phy arrays.
    for (uint16_t phy = 0; phy < reply.phyCount(); ++phy)
        device.AddChildDevice(makePhy(reply.record, phy));
    return result;
}

} // namespace

DiscoverPhy::DiscoverPhy() : Core::DeviceOperation(7)
{
}

Common::string DiscoverPhy::GetName()
{
    return OPERATION_DISCOVER_PHYS;
}

int DiscoverPhy::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverPhy::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverPhyFilter());
}

Core::OperationReturn DiscoverPhy::Visit(Schema::Expander &expander)
{
    return discoverPhys(expander, expander, expander.GetExpanderNumber(), Core::UniqueIdTag::kExpander);
}

Core::OperationReturn DiscoverPhy::Visit(Schema::PhysicalDrive &drive)
{
    return discoverPhys(drive, drive, drive.GetDeviceNumber(), Core::UniqueIdTag::kPhysicalDrive);
}

Core::OperationReturn DiscoverPhy::Visit(Schema::SEP &sep)
{
    return discoverPhys(sep, sep, sep.GetSEPNumber(), Core::UniqueIdTag::kSEP);
}

} // namespace Operations
