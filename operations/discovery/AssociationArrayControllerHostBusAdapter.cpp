/*
 * Matches a controller with host bus adapters by comparing the storage system's device records
 * with the controller's serial number and each adapter's handle. The filter decides from the
 * controller's location whether the operation is available. Link then builds the predicate and
 * hands it to LinkBelow with the nearest device of the root type, and the predicate's Test answers
 * for one controller and candidate at a time.
 */
#include "operations/discovery/AssociationArrayControllerHostBusAdapter.h"

#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/AssociationSupport.h"

#include "schema/FindController.h"
#include "schema/HostBusAdapter.h"
#include "schema/StorageSystem.h"

#include <algorithm>

namespace Operations {

namespace {

// The adapter through which one of the box's paths runs to this controller: the path's name is the
// controller's serial number and its local handle the adapter's.
class ArrayControllerToHostBusAdapterInterconnectPathPredicate
    : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    ArrayControllerToHostBusAdapterInterconnectPathPredicate()
        : AssociationPredicate(ASSOCIATION_INTERCONNECT_PATH, OWNER_HOLDS_CANDIDATE | CANDIDATE_HOLDS_OWNER)
    {
    }

    bool Test(Core::DevicePtr controller, Core::DevicePtr candidate) override
    {
        auto *system = dynamic_cast<Schema::StorageSystem *>(Schema::FindController(controller).get());
        auto *adapter = dynamic_cast<Schema::HostBusAdapter *>(candidate.get());
        // Covers a candidate of another type and a controller outside a storage system; the
        // pointers are dereferenced below, so this has to come first.
        if (system == nullptr || adapter == nullptr || !controller->HasAttribute(ATTR_NAME_CONTROLLER_SERIAL_NUMBER))
            return false;
        const Common::string serial = controller->GetAttribute(ATTR_NAME_CONTROLLER_SERIAL_NUMBER);
        const auto &records = system->GetDeviceRecords();
        // Name and handle must agree within one record: a record with this serial and handle 3
        // does not match an adapter with handle 5. No records means no match.
        return std::any_of(records.begin(), records.end(), [&](const OstrelDeviceRecord &record) {
            return record.name == serial && record.localHandle == adapter->getHandle();
        });
    }
};

class AssociationArrayControllerHostBusAdapterFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr controller) override
    {
        Core::FilterReturn answer;
        if (AttributeReads(*controller, ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL))
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return answer;
    }
};

} // namespace

void AssociationArrayControllerHostBusAdapter::Link(const Core::DevicePtr &controller)
{
    // Lives on the stack and is passed by address, so the pointer is valid only until Link
    // returns.
    ArrayControllerToHostBusAdapterInterconnectPathPredicate predicate;
    LinkBelow(controller, {&predicate}, NearestOfType(controller, ATTR_VALUE_TYPE_MOD_ROOT));
}

Core::FilterPtr AssociationArrayControllerHostBusAdapter::pFilterImpl() const
{
    return Core::FilterPtr(new AssociationArrayControllerHostBusAdapterFilter());
}

} // namespace Operations
