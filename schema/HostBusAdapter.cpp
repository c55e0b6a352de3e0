/*
 * Names an adapter from the attributes published on it, trying the identifying ones in a fixed
 * order, and compares adapters by the resulting id. The constructor sets only the type, so the
 * identifying attributes must be published before an id or a match can tell adapters apart.
 */
#include "schema/HostBusAdapter.h"

#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

HostBusAdapter::HostBusAdapter(void *handle) : ConcreteSCSIDevice(handle)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_HBA));
}

HostBusAdapter::HostBusAdapter(const HostBusAdapter &other)
    : CloneableInherit(other), ConcreteSCSIDevice(other), DeviceOperationRegistry(), LocalStaticAllocator()
{
}

HostBusAdapter::~HostBusAdapter() = default;

bool HostBusAdapter::IsSameDevice(Core::Device *other)
{
    auto *adapter = dynamic_cast<HostBusAdapter *>(other);
    return adapter != nullptr && adapter->GetUniqueId() == GetUniqueId();
}

Common::string HostBusAdapter::BuildUniqueId()
{
    const Common::string prefix("HBA:");
    if (HasAttribute(ATTR_NAME_WWN_PORT))
        return prefix + GetAttribute(ATTR_NAME_WWN_PORT);
    // Both parts are required: an adapter with a slot but no access id moves on to the SAS
    // address.
    if (HasAttribute(ATTR_NAME_ACCESS_ID) && HasAttribute(ATTR_NAME_SLOT))
        return prefix + GetAttribute(ATTR_NAME_SLOT) + "_" + GetAttribute(ATTR_NAME_ACCESS_ID);
    if (HasAttribute(ATTR_NAME_SAS_ADDRESS)) {
        Common::list<Core::AttributeValue> addresses = GetAttributeValue(ATTR_NAME_SAS_ADDRESS).asList();
        // A SAS address attribute with an empty list ends the search with the bare prefix; the PCI
        // location is not tried.
        return addresses.empty() ? prefix : prefix + addresses.begin()->toString();
    }
    return prefix + PciLocation();
}

Core::OperationReturn HostBusAdapter::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

// Each part present, in this order, with the separator that follows it; a missing part leaves no
// trace, not even its separator.
Common::string HostBusAdapter::PciLocation() const
{
    struct Part {
        const char *name;
        const char *separator;
    };
    const Part parts[] = {
        {ATTR_NAME_PCI_DOMAIN, "_"},
        {ATTR_NAME_PCI_BUS, "_"},
        {ATTR_NAME_PCI_DEVICE, "_"},
        {ATTR_NAME_PCI_FUNCTION, ""},
    };
    Common::string location;
    // Domain 0, bus 3, device 0 and function 1 give 0_3_0_1; without the function the text keeps
    // its last separator, 0_3_0_.
    for (const Part &part : parts) {
        if (HasAttribute(part.name))
            location += GetAttribute(part.name) + part.separator;
    }
    return location;
}

} // namespace Schema
