/*
 * Offers and performs the replacement of the discovery mask. GetCapability lists the mask types
 * and the names from the name tables, marking those the mask holds now; Visit rebuilds the mask
 * from the arguments the caller chose. Both go through the static functions of DiscoveryMask, so
 * the operation itself keeps no copy of the mask.
 */
#include "operations/settings/WriteAllowedControllerDiscovery.h"

#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/discovery/ControllerIdentification.h"
#include "operations/discovery/StorageSystemNames.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/switches/DiscoveryMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"

#include "core/Capability.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <vector>

namespace Operations {
namespace {

// One class of names, one instance per row of the name table (rows may share a name), each
// current when the mask lists it.
Core::CapabilityPtr nameArgument(const char *name, const std::vector<Common::string> &names,
                                 const Common::StringList &listed)
{
    Core::CapabilityPtr argument = argumentClass(name, ATTR_VALUE_INSTANCE_TYPE_STRING, ATTR_VALUE_CARDINALITY_MULTIPLE,
                                                 ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    // The loop follows the name table and not the mask, so a masked name without a row is not
    // shown, and rows that share a listed name are all marked current.
    for (const Common::string &value : names)
        argument->AppendCapability(argumentValue(value, false, listed.contains(value)));
    return argument;
}

} // namespace

WriteAllowedControllerDiscovery::WriteAllowedControllerDiscovery() : Core::DeviceOperation(7)
{
}

Common::string WriteAllowedControllerDiscovery::GetName()
{
    return OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY;
}

int WriteAllowedControllerDiscovery::GetKind()
{
    return KIND_WRITE;
}

Core::CapabilityPtr WriteAllowedControllerDiscovery::GetCapability(Core::DevicePtr)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr maskType = closedTextArgument(ATTR_NAME_MASK_TYPE);
    // Any type other than enabled, an unknown one included, is shown as disabled, so exactly one
    // of the two values is current.
    const bool enabled = DiscoveryMask::Type() == ATTR_VALUE_MASK_TYPE_ENABLED;
    PublishCapability(maskType.get(), argumentValue(ATTR_VALUE_MASK_TYPE_DISABLED, true, !enabled));
    PublishCapability(maskType.get(), argumentValue(ATTR_VALUE_MASK_TYPE_ENABLED, false, enabled));
    PublishCapability(root.get(), maskType);
    PublishCapability(root.get(), nameArgument(ATTR_NAME_STORAGE_SYSTEM_NAME, storageSystemNamesInTableOrder(),
                                               DiscoveryMask::StorageSystemNames()));
    PublishCapability(root.get(), nameArgument(ATTR_NAME_CONTROLLER_NAME, controllerNamesInTableOrder(),
                                               DiscoveryMask::ControllerNames()));
    return root;
}

Core::OperationReturn WriteAllowedControllerDiscovery::Visit(Schema::ModRoot &)
{
    // The replacement must come before the loop, because it discards the old mask and the names
    // are then added to the new one.
    DiscoveryMask::Replace(GetArgument(ATTR_NAME_MASK_TYPE));
    // Several names may come under one argument name, so all arguments are walked. Names are
    // handed on as given, without a comparison with the tables that GetCapability offers.
    for (auto it = BeginArguments(); it != EndArguments(); ++it) {
        // Arguments under another action are passed over without an error.
        if (it->first != ACTION_ABSOLUTE)
            continue;
        // The mask type also turns up in this walk; it matches neither name below and is skipped,
        // having been used already.
        const Common::string &name = it->second.first;
        if (name == ATTR_NAME_STORAGE_SYSTEM_NAME)
            DiscoveryMask::AddStorageSystemName(it->second.second.toString());
        else if (name == ATTR_NAME_CONTROLLER_NAME)
            DiscoveryMask::AddControllerName(it->second.second.toString());
    }
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS));
}

} // namespace Operations
