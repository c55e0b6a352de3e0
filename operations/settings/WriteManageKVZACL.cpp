/*
 * Grants and revokes initiators' access to one logical drive or to all of them at once. The filter
 * admits a device only while its storage system has the KVZ state enabled, and GetCapability lists
 * the initiators that can be named. Both Visit methods end in changeAccessList and differ in the
 * LUN they pass and in their answer when the controller offers no access lists. There the lists
 * are read, edited once per argument and sent, in that order, before an optional bus rescan.
 */
#include "operations/settings/WriteManageKVZACL.h"

#include "operations/settings/AccessListChange.h"
#include "operations/settings/ConfiguredControllerChain.h"
#include "operations/settings/HostAccessVocabulary.h"
#include "operations/settings/HostIdentifierForm.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"
#include "operations/discovery/InitiatorAccess.h"
#include "operations/discovery/switches/BusRescanSwitch.h"

#include "core/CapabilityClass.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

class WriteManageKVZACLFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // The controller chain is judged first and its reason wins; the KVZ state matters only for
        // a device that passed it.
        const Core::FilterReturn answer = accessControlControllerInOrder(device);
        if (!answer.IsAvailable())
            return answer;
        const Core::DevicePtr system = Schema::FindController(device);
        // A missing system or a missing state attribute counts as not enabled.
        if (system.get() == nullptr || !system->HasAttributeValue(ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_ENABLED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_KVZ_NOT_ENABLED);
        return answer;
    }
};

// False also when no controller is found, so the filter is never applied to a null pointer.
bool offersAccessLists(Schema::StorageSystem &system)
{
    const Core::DevicePtr controller = storageSystemController(system.GetSharedThis());
    return controller.get() != nullptr && FilterIsKVZ2Controller().Apply(controller).IsAvailable();
}

// A device without a drive number, such as a storage system, stands for every logical drive. This
// is the same value Visit passes for a storage system, so the values marked current describe the
// entries a change would touch.
unsigned short lunOf(Core::Device &device)
{
    if (!device.HasAttribute(ATTR_NAME_DRIVE_NUMBER))
        return AccessListChange::kEveryLogicalDrive;
    unsigned short number = 0;
    Common::parseUInt16(number, device.GetAttribute(ATTR_NAME_DRIVE_NUMBER));
    return number;
}

// The search covers only what lies below this storage system, so an initiator of another system is
// not found; the caller must test the result for null.
Core::DevicePtr deviceWithUniqueId(Schema::StorageSystem &system, const Common::string &id)
{
    Core::DeviceFinder finder(system.GetSharedThis());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, id));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

Core::OperationReturn status(bool succeeded)
{
    return Core::OperationReturn(Common::string(succeeded ? ATTR_VALUE_STATUS_SUCCESS : ATTR_VALUE_STATUS_FAILURE));
}

} // namespace

WriteManageKVZACL::WriteManageKVZACL() : Core::DeviceOperation(7)
{
}

Common::string WriteManageKVZACL::GetName()
{
    return OPERATION_WRITE_MANAGE_KVZ_ACL;
}

int WriteManageKVZACL::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageKVZACL::pFilterImpl() const
{
    return Core::FilterPtr(new WriteManageKVZACLFilter());
}

// One value per initiator of the storage system, current when the list grants it this LUN.
Core::CapabilityPtr WriteManageKVZACL::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    // Multiple and relative, because one request may name several initiators, each with its own
    // add or remove action, and initiators left unnamed are not edited.
    Core::CapabilityPtr argument(new CapabilityClass(
        Core::AttributeValue(ATTR_NAME_UNIQUE_ID), Core::AttributeValue(ATTR_VALUE_INSTANCE_TYPE_DEVICE),
        Core::AttributeValue(ATTR_VALUE_CARDINALITY_MULTIPLE), Core::AttributeValue(ATTR_VALUE_ACTION_RELATIVE),
        Core::AttributeValue(ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
    const Core::DevicePtr system = Schema::FindController(device);
    // Without a storage system the argument is still published, only with no values.
    if (system.get() != nullptr) {
        const unsigned short lun = lunOf(*device);
        Core::DeviceFinder finder(system);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_INITIATOR));
        Core::DeviceList initiators;
        finder.FindAll(initiators, Core::DeviceFinder::SCOPE_DESCENDANTS);
        for (const Core::DevicePtr &initiator : initiators)
            PublishCapability(argument.get(), argumentValue(initiator->GetAttribute(ATTR_NAME_UNIQUE_ID), false,
                                                            HoldsAccessEntry(*system, lun, *initiator)));
    }
    PublishCapability(root.get(), argument);
    return root;
}

// Every named initiator is applied even when an earlier one is unknown; the rescan follows also
// a failed report, so the hosts see what the controller holds.
bool WriteManageKVZACL::changeAccessList(Schema::StorageSystem &system, unsigned short lun)
{
    AccessListChange change(system);
    // The report has to come before any edit; when it fails, no argument is applied and nothing is
    // sent.
    bool succeeded = change.report();
    if (succeeded) {
        // An argument holds its action in first and its name and value in second; those with
        // another name are passed over.
        for (auto argument = BeginArguments(); argument != EndArguments(); ++argument) {
            if (argument->second.first != ATTR_NAME_UNIQUE_ID)
                continue;
            const Core::DevicePtr initiator = deviceWithUniqueId(system, argument->second.second.toString());
            // An initiator without an identifier is treated like an unknown one, since grant and
            // revoke work by that identifier.
            if (initiator.get() == nullptr || !initiator->HasAttribute(ATTR_NAME_INITIATOR_ID)) {
                succeeded = false;
                continue;
            }
            const Common::string identifier = initiator->GetAttribute(ATTR_NAME_INITIATOR_ID);
            // grant stands left of the && so that it runs even after an earlier failure. With an
            // unknown initiator first and a valid one second, the second is still granted while
            // succeeded stays false. An action other than add or remove changes nothing.
            if (argument->first == ACTION_ADD)
                succeeded = change.grant(identifier, lun) && succeeded;
            else if (argument->first == ACTION_REMOVE)
                change.revoke(identifier, lun);
        }
        // Sent even when some argument failed, so a request that reports failure may still have
        // changed part of the lists.
        succeeded = change.sendChanged() && succeeded;
    }
    if (IsBusRescanEnabled())
        static_cast<SCSIDevice &>(system).rescan();
    return succeeded;
}

// A storage system whose controller offers no access lists succeeds with nothing sent and no
// rescan, whereas a logical drive in the same position fails.
Core::OperationReturn WriteManageKVZACL::Visit(Schema::StorageSystem &system)
{
    if (!offersAccessLists(system))
        return status(true);
    return status(changeAccessList(system, AccessListChange::kEveryLogicalDrive));
}

Core::OperationReturn WriteManageKVZACL::Visit(Schema::LogicalDrive &drive)
{
    auto *system = dynamic_cast<Schema::StorageSystem *>(Schema::FindController(drive.GetSharedThis()).get());
    if (system == nullptr || !offersAccessLists(*system))
        return status(false);
    // The drive's own number confines the change to its LUN.
    return status(changeAccessList(*system, drive.GetDriveNumber()));
}

} // namespace Operations
