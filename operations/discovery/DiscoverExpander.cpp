/*
 * Finds the expanders behind a controller or a storage enclosure and adds those whose box index
 * matches the visited device. Both visits run the same search and differ only in the device facets
 * they pass and the box index they ask for. Each target is identified first, since the box index
 * is known only from that reply, and then filtered, filled in and published.
 */
#include "operations/discovery/DiscoverExpander.h"

#include "operations/discovery/DiscoverExpanderFilter.h"
#include "operations/common/EnclosureDeviceIdentity.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/UniqueIdTag.h"
#include "schema/ArrayController.h"
#include "schema/Expander.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/StorageEnclosure.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Operations {

namespace {

using ExpanderPtr = Common::shared_ptr<Schema::Expander>;

// Expanders outside any enclosure carry this box index.
constexpr unsigned char kNoEnclosure = 255;

} // namespace

DiscoverExpander::DiscoverExpander() : Core::DeviceOperation(7)
{
}

Common::string DiscoverExpander::GetName()
{
    return OPERATION_DISCOVER_EXPANDERS;
}

int DiscoverExpander::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverExpander::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverExpanderFilter());
}

Core::OperationReturn DiscoverExpander::Visit(Schema::ArrayController &controller)
{
    // The controller fills all three roles here: parent of the expanders, BMIC device and SCSI
    // device.
    return discover(controller, controller, controller, kNoEnclosure);
}

Core::OperationReturn DiscoverExpander::Visit(Schema::StorageEnclosure &enclosure)
{
    const EnclosureAccess access = enclosureAccess(enclosure);
    // Has to come before the call below, which dereferences the facets.
    if (access.scsi == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    return discover(enclosure, *access.bmic, *access.scsi, access.boxIndex);
}

// Storage systems have no path of their own here: their expanders are listed by the same report,
// through the storage system's SCSI facet.
Core::OperationReturn DiscoverExpander::discover(Core::Device &visited, BMICDevice &bmic, ConcreteSCSIDevice &scsi,
                                                 unsigned char boxIndex)
{
    // Returned as it stands when no expander is reported, so finding none is not a failure.
    Core::OperationReturn result;
    const Core::DevicePtr controlling = Schema::FindController(visited.GetSharedThis());
    forEachDeviceBehind(scsi, EnclosureDeviceType::Expander, [&](const OSTREL_PASSTHRU_TARGET &target) {
        const ExpanderPtr expander(new Schema::Expander(target));
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
        result = Schema::IdentifyPhysicalDevice(controlling, bmic, expander->GetExpanderNumber(), reply,
                                                Core::UniqueIdTag::kExpander);
        // Returning false ends the walk and leaves this failure in the result; returning true
        // moves on to the next target.
        if (!result.IsSuccess())
            return false;
        // A mismatch is normal, not an error: an expander in box 2 is passed over when the
        // controller asks for 255, and picked up when the enclosure with box index 2 is visited.
        if (reply->bBoxIndex != boxIndex)
            return true;
        // Identity and active path are set before publishing, so the expander is already filled in
        // when it is handed over.
        publishIdentity(*expander, *reply, reply->sDriveSerialNumber);
        publishActivePath(*expander, controlling, *reply);
        Publish(&visited, expander);
        return true;
    });
    return result;
}

} // namespace Operations
