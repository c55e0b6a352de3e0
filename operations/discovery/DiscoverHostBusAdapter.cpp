/*
 * Collects the host's adapters in two passes and publishes them below the root. The first pass
 * takes the adapters the library lists and names them by their Fibre Channel world-wide names; the
 * second presents each array controller as an adapter, after asking it whether it has SAS
 * features. Both passes share publishHostAttributes, which sets the status to OK, so a warning has
 * to be written after it. The names left on the adapters here are what initiator discovery later
 * matches against a storage system's hosts.
 */
#include "operations/discovery/DiscoverHostBusAdapter.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/HbaBusTypeNames.h"
#include "operations/discovery/HostLocation.h"
#include "operations/discovery/LibraryVersion.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "schema/HostBusAdapter.h"
#include "schema/ModRoot.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/enumerators/ArrayControllerIterator.h"
#include "transport/enumerators/HostBusAdapterIterator.h"

#include "foundation/HexText.h"

#include <algorithm>

namespace Operations {

namespace {

using AdapterPtr = Common::shared_ptr<Schema::HostBusAdapter>;

// Each port table of the reply holds eight entries, whatever count the controller reports.
constexpr unsigned int portTableEntries = 8;

// Sets what both kinds of adapter have in common. The OK status is a starting value that the steps
// for array controllers may replace with a warning.
void publishHostAttributes(Schema::HostBusAdapter &adapter, const OSTREL_HOST_DEVICE_INFO &info)
{
    AttributeWriter writer(adapter);
    writer.text(ATTR_NAME_BUS_TYPE, hbaBusTypeName(info.busType));
    publishPciLocation(adapter, info);
    publishSlotLocation(adapter, info);
    publishBoardId(adapter, boardIdOf(info));
    writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
}

// Appends the ports' addresses as hexadecimal text. The count comes from the controller and is cut
// to the table's size: a reported 12 reads 8 entries, and 0 reads none.
void addAddresses(Common::list<Core::AttributeValue> &addresses, const _ADDITIONAL_PHYSICAL_PORT_INFO *ports,
                  unsigned int count)
{
    for (unsigned int port = 0; port < std::min(count, portTableEntries); ++port) {
        const Common::string address = Common::toHexString(ports[port].bSASAddress, 8, "");
        // Eight zero bytes give sixteen zeros: a port without an address, which is skipped.
        if (address != "0000000000000000")
            addresses.push_back(Core::AttributeValue(address));
    }
}

void publishSasAddresses(Schema::HostBusAdapter &adapter, ConcreteBMICDevice &probe)
{
    AttributeWriter writer(adapter);
    SenseControllerCommand<SenseSubsystemInformationTrait> subsystem(0, 0);
    if (subsystem.execute(probe)) {
        const _SUBSYSTEM_PARAMETERS &reply = *subsystem.payload();
        Common::list<Core::AttributeValue> addresses;
        addAddresses(addresses, reply.additionalInternalPortInfo, reply.bInternalPortCount);
        addAddresses(addresses, reply.additionalExternalPortInfo, reply.bExternalPortCount);
        // An empty list is not written, because the check below takes a missing attribute as the
        // sign that no address was found.
        if (!addresses.empty())
            writer.list(ATTR_NAME_SAS_ADDRESS, addresses);
    }
    // Reached both when the command failed and when its reply held no usable address; either way
    // the warning replaces the OK status.
    if (!adapter.HasAttribute(ATTR_NAME_SAS_ADDRESS))
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_WARNING_NO_SAS_ADDRESS);
}

AdapterPtr libraryAdapter(void *handle, const HostBusAdapterIterator &adapters)
{
    AdapterPtr adapter(new Schema::HostBusAdapter(handle));
    const OSTREL_FIBRE_DEVICE_INFO names = adapters.getFibreDeviceInfo(handle);
    AttributeWriter writer(*adapter);
    writer.text(ATTR_NAME_WWN_NODE, Common::toHexString(names.wwnNode, 8, ""));
    writer.text(ATTR_NAME_WWN_PORT, Common::toHexString(names.wwnPort, 8, ""));
    publishHostAttributes(*adapter, adapters.getHostDeviceInfo(handle));
    return adapter;
}

// The access id is a secret of the controller: only whether it has one shows.
AdapterPtr controllerAdapter(void *handle, const ArrayControllerIterator &controllers)
{
    // The adapter and the probe share the handle. The probe serves just to send commands and ends
    // with this function.
    AdapterPtr adapter(new Schema::HostBusAdapter(handle));
    ConcreteBMICDevice probe(handle, 0, 32, 128);
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    identify.execute(probe);
    // The SAS bit decides which check follows: SAS addresses when it is set, the access id when it
    // is not.
    const bool sas = (identify.payload()->bMoreControllerFlags & 0x20) != 0;
    // Has to come before the branches below, or its OK status would overwrite their warnings.
    publishHostAttributes(*adapter, controllers.getHostDeviceInfo(handle));
    if (sas)
        publishSasAddresses(*adapter, probe);
    else if (controllers.getName(handle).empty())
        AttributeWriter(*adapter).text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_WARNING_NO_ACCESS_ID);
    return adapter;
}

} // namespace

DiscoverHostBusAdapter::DiscoverHostBusAdapter() : Core::DeviceOperation(7)
{
}

Common::string DiscoverHostBusAdapter::GetName()
{
    return OPERATION_DISCOVER_HOST_BUS_ADAPTERS;
}

int DiscoverHostBusAdapter::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverHostBusAdapter::Visit(Schema::ModRoot &root)
{
    const HostBusAdapterIterator adapters;
    publishLibraryVersion(root);
    for (void *handle : adapters) {
        AdapterPtr adapter = libraryAdapter(handle, adapters);
        // A node name alone is not enough: an adapter that ended up without a port name is
        // dropped.
        if (adapter->HasAttribute(ATTR_NAME_WWN_PORT))
            Publish(&root, adapter);
    }
    const ArrayControllerIterator controllers;
    // Unlike the library's adapters, these are published whatever was found; a warning status
    // tells of a missing address or access id.
    for (void *handle : controllers)
        Publish(&root, controllerAdapter(handle, controllers));
    return Core::OperationReturn();
}

} // namespace Operations
