/*
 * Switches access control of a storage system on or off and offers the two states as a closed
 * argument. Visit finds the controller of the storage system, tests it with the KVZ2 filter and
 * passes control to enable or disable, whose bool becomes the success or failure status. Enabling
 * works on a list held by one AccessListChange, which is reported, extended by a host and then
 * sent, in that order; disabling is one command run with the key fallback.
 */
#include "operations/settings/WriteManageKVZState.h"

#include "operations/settings/AccessKeyFallback.h"
#include "operations/settings/AccessListChange.h"
#include "operations/settings/ConfiguredControllerChain.h"
#include "operations/settings/HostIdentifierForm.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"
#include "operations/discovery/switches/BusRescanSwitch.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"
#include "transport/KVZ2DisableACL.h"

namespace Operations {
namespace {

class WriteManageKVZStateFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override { return accessControlControllerInOrder(device); }
};

// The result is null when no initiator below the storage system is online, so it has to be tested
// before use.
Core::DevicePtr firstOnlineInitiator(Schema::StorageSystem &system)
{
    Core::DeviceFinder finder(system.GetSharedThis());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_INITIATOR));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ONLINE));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

bool enable(Schema::StorageSystem &system)
{
    AccessListChange change(system);
    if (!change.report())
        return false;
    // Without an online initiator that carries an id the work ends here, before sendAll, so access
    // control is not enabled with no host added.
    const Core::DevicePtr initiator = firstOnlineInitiator(system);
    if (initiator.get() == nullptr || !initiator->HasAttribute(ATTR_NAME_INITIATOR_ID))
        return false;
    return change.addHost(initiator->GetAttribute(ATTR_NAME_INITIATOR_ID)) && change.sendAll();
}

bool disable(Schema::StorageSystem &system)
{
    KVZ2DisableACL command;
    return executeWithKeyFallback(command, system);
}

} // namespace

WriteManageKVZState::WriteManageKVZState() : Core::DeviceOperation(7)
{
}

Common::string WriteManageKVZState::GetName()
{
    return OPERATION_WRITE_MANAGE_KVZ_STATE;
}

int WriteManageKVZState::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageKVZState::pFilterImpl() const
{
    return Core::FilterPtr(new WriteManageKVZStateFilter());
}

Core::CapabilityPtr WriteManageKVZState::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_KVZ_STATE);
    // A missing attribute or any other value counts as disabled, so exactly one of the two values
    // is published as current.
    const bool enabled = device->HasAttributeValue(ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_ENABLED);
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_KVZ_STATE_ENABLED, true, enabled));
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_KVZ_STATE_DISABLED, false, !enabled));
    PublishCapability(root.get(), argument);
    return root;
}

// Any text but the enabled one disables, as the controller defaults pass it by name.
Core::OperationReturn WriteManageKVZState::Visit(Schema::StorageSystem &system)
{
    // Stays false when there is no controller or the filter refuses it, so that case ends in
    // failure without enable or disable being called.
    bool succeeded = false;
    const Core::DevicePtr controller = storageSystemController(system.GetSharedThis());
    if (controller.get() != nullptr && FilterIsKVZ2Controller().Apply(controller).IsAvailable()) {
        const bool enabling = HasArgument(ATTR_NAME_KVZ_STATE) &&
                              GetArgument(ATTR_NAME_KVZ_STATE) == Common::string(ATTR_VALUE_KVZ_STATE_ENABLED);
        succeeded = enabling ? enable(system) : disable(system);
    }
    // The rescan depends only on the switch: it follows a failed change as well as a successful
    // one.
    if (IsBusRescanEnabled())
        static_cast<SCSIDevice &>(system).rescan();
    return Core::OperationReturn(Common::string(succeeded ? ATTR_VALUE_STATUS_SUCCESS : ATTR_VALUE_STATUS_FAILURE));
}

} // namespace Operations
