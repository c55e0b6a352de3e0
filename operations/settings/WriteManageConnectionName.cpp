/*
 * Names an initiator by sending its storage system a complete new table of server names. Visit
 * finds the storage system, namedInitiators collects a record for each initiator that has a name,
 * with the new name put in for the one being changed, and sendServerNameTable sends them. The name
 * in the device tree follows after a successful send. Because the table is built from that tree,
 * the names published there decide what the next rename sends.
 */
#include "operations/settings/WriteManageConnectionName.h"

#include "operations/settings/HostIdentifierForm.h"
#include "operations/settings/ServerNameTable.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"
#include "schema/Initiator.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// Published as the longest name a caller should give. Visit does not compare against it; the text
// becomes a record field through connectionNameField.
constexpr int kLongestName = 16;

Common::string textOf(Core::Device &device, const char *name, const Common::string &fallback)
{
    return device.HasAttribute(name) ? device.GetAttribute(name) : fallback;
}

class WriteManageConnectionNameFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // Both tests concern the storage system above the initiator, not the initiator itself. The
        // controller type is looked at only when the status test passes, so a status reason is not
        // replaced by the second answer.
        const Core::DevicePtr system = Schema::FindController(device);
        Core::FilterReturn answer = FilterControllerStatus().Apply(system);
        if (answer.IsAvailable())
            answer = FilterIsKVZ2Controller().Apply(storageSystemController(system));
        return answer;
    }
};

// The initiators of the storage system in tree order, the renamed one with its new name; those
// without a name have no record.
std::vector<ServerNameRecord> namedInitiators(const Core::DevicePtr &system, const Core::Device &renamed,
                                              const Common::string &newName)
{
    Core::DeviceFinder finder(system);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_INITIATOR));
    Core::DeviceList initiators;
    finder.FindAll(initiators, Core::DeviceFinder::SCOPE_DESCENDANTS);
    std::vector<ServerNameRecord> records;
    for (const Core::DevicePtr &initiator : initiators) {
        // The renamed initiator is recognised by object identity, as its attribute still holds the
        // old name at this point. With A named web, B unnamed and C named db, naming B app gives
        // the records web, app, db; giving A an empty name instead leaves db alone.
        const Common::string name =
            initiator.get() == &renamed ? newName : textOf(*initiator, ATTR_NAME_CONNECTION_NAME, "");
        if (!name.empty())
            records.push_back({textOf(*initiator, ATTR_NAME_INITIATOR_ID, ""), connectionNameField(name)});
    }
    return records;
}

} // namespace

WriteManageConnectionName::WriteManageConnectionName() : Core::DeviceOperation(7)
{
}

Common::string WriteManageConnectionName::GetName()
{
    return OPERATION_WRITE_MANAGE_CONNECTION_NAME;
}

int WriteManageConnectionName::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageConnectionName::pFilterImpl() const
{
    return Core::FilterPtr(new WriteManageConnectionNameFilter());
}

// The initiator's identifier is the offered default name.
Core::CapabilityPtr WriteManageConnectionName::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = argumentClass(ATTR_NAME_CONNECTION_NAME, ATTR_VALUE_INSTANCE_TYPE_STRING,
                                                 ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    PublishAttribute(argument.get(), Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(kLongestName)));
    PublishAttribute(argument.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, "0"));
    const Common::string name = textOf(*device, ATTR_NAME_CONNECTION_NAME, "");
    // Without an identifier the current name takes its place, so the comparison below succeeds and
    // one entry is published as both default and current.
    const Common::string identifier = textOf(*device, ATTR_NAME_INITIATOR_ID, name);
    if (name == identifier) {
        PublishCapability(argument.get(), argumentValue(name.c_str(), true, true));
    } else {
        PublishCapability(argument.get(), argumentValue(name.c_str(), false, true));
        PublishCapability(argument.get(), argumentValue(identifier.c_str(), true, false));
    }
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteManageConnectionName::Visit(Schema::Initiator &initiator)
{
    const Core::DevicePtr system = Schema::FindController(initiator.GetSharedThis());
    // Without its storage system the table would be rebuilt from no initiator at all.
    if (system.get() == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    // A missing argument is treated like an empty name, which makes namedInitiators leave this
    // initiator out of the table.
    const Common::string name = HasArgument(ATTR_NAME_CONNECTION_NAME) ? GetArgument(ATTR_NAME_CONNECTION_NAME) : "";
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // The other initiators go along with the renamed one because the table is rebuilt as a whole;
    // a name left out here would lose its record. The form of the host identifiers is asked of the
    // storage system and applies to the whole table.
    sendServerNameTable(namedInitiators(system, initiator, name), isBinary(hostIdentifierForm(system)), initiator,
                        result);
    // The tree shows the new name only once the controller holds it.
    if (result.IsSuccess())
        PublishAttribute(initiator, Core::Attribute(ATTR_NAME_CONNECTION_NAME, name), true);
    return result;
}

} // namespace Operations
