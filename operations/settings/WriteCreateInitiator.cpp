/*
 * Adds or renames one entry of a controller's server-name table by reading the whole table,
 * changing it in memory and sending all of it back. The filter admits a storage system that passes
 * three shared filters and whose first device record is marked preferred. The visit requires both
 * arguments, reads the table, checks the values, merges the entry into a map keyed by identifier
 * text and hands the records on for sending. The identifier form obtained from the device governs
 * the advertised limits, the decoding of the table, the check of the identifier and the encoding
 * of the result.
 */
#include "operations/settings/WriteCreateInitiator.h"

#include "operations/settings/HostAccessVocabulary.h"
#include "operations/settings/HostIdentifierForm.h"
#include "operations/settings/ServerNameTable.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/configuration/FilterConfiguredController.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Vocabulary.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include <map>

namespace Operations {
namespace {

// Bounds both arguments. For the connection name it equals the 16 characters of a record's name
// field, so a longer name could not be stored whole.
constexpr int kLongestName = 16;

class WriteCreateInitiatorFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // A later check runs only while the answer is still available, so the reason reported is
        // that of the first check that failed.
        Core::FilterReturn answer = FilterControllerStatus().Apply(device);
        if (answer.IsAvailable())
            answer = FilterIsKVZ2Controller().Apply(device);
        if (answer.IsAvailable())
            answer = FilterConfiguredController().Apply(device);
        if (answer.IsAvailable() && !firstPathActive(*device))
            answer = Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_REQUIRES_ACTIVE_CONTROLLER);
        return answer;
    }

private:
    static bool firstPathActive(Core::Device &device)
    {
        auto *system = dynamic_cast<Schema::StorageSystem *>(&device);
        // A device that is no storage system, or has no records, counts as not active. The empty
        // test must come before begin() is dereferenced.
        return system != nullptr && !system->GetDeviceRecords().empty() &&
               system->GetDeviceRecords().begin()->preferred != 0;
    }
};

// Both limits count characters. The maximum comes first and both are plain ints, so swapped
// arguments would compile unnoticed.
Core::CapabilityPtr openText(const char *name, int maximum, int minimum)
{
    Core::CapabilityPtr argument = argumentClass(name, ATTR_VALUE_INSTANCE_TYPE_STRING, ATTR_VALUE_CARDINALITY_SINGLE,
                                                 ATTR_VALUE_INSTANCE_RANGE_OPEN);
    Core::AttributePublisher::PublishAttribute(argument.get(),
                                               Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(maximum)));
    Core::AttributePublisher::PublishAttribute(argument.get(),
                                               Core::Attribute(ATTR_NAME_MINIMUM_VALUE, Common::toString(minimum)));
    return argument;
}

// The table by identifier text, ascending; a later record of an identifier replaces the name of
// an earlier one.
std::map<Common::string, std::array<char, 16>> tableByIdentifier(const ServerNameBuffer &table, bool binary)
{
    std::map<Common::string, std::array<char, 16>> byIdentifier;
    for (const ServerNameRecord &record : readServerNameTable(table, binary))
        byIdentifier[record.identifier] = record.name;
    return byIdentifier;
}

} // namespace

WriteCreateInitiator::WriteCreateInitiator() : Core::DeviceOperation(7)
{
}

Common::string WriteCreateInitiator::GetName()
{
    return OPERATION_WRITE_CREATE_INITIATOR;
}

int WriteCreateInitiator::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteCreateInitiator::pFilterImpl() const
{
    return Core::FilterPtr(new WriteCreateInitiatorFilter());
}

// The 8-byte forms take exactly 16 digits, whatever the bus.
Core::CapabilityPtr WriteCreateInitiator::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    const bool binary = isBinary(hostIdentifierForm(device));
    Core::CapabilityPtr identifier = openText(ATTR_NAME_INITIATOR_ID, kLongestName, binary ? kLongestName : 1);
    PublishCapability(identifier.get(), argumentValue("", false, false));
    PublishCapability(root.get(), identifier);
    Core::CapabilityPtr name = openText(ATTR_NAME_CONNECTION_NAME, kLongestName, 1);
    PublishCapability(name.get(), argumentValue("", false, false));
    PublishCapability(root.get(), name);
    return root;
}

Core::OperationReturn WriteCreateInitiator::Visit(Schema::StorageSystem &system)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    for (const char *name : {ATTR_NAME_INITIATOR_ID, ATTR_NAME_CONNECTION_NAME}) {
        // The loop does not stop at the first missing argument, so a request with neither has the
        // status set for both names.
        if (!HasArgument(name))
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, name, result);
    }
    if (!result.IsSuccess())
        return result;
    const HostIdentifierForm form = hostIdentifierForm(system.GetSharedThis());
    SenseControllerCommand<ReadServerNameTrait> read(0, 0);
    // The table is later sent as a whole, so a failed read must end the operation here: rebuilding
    // from it would lose the other hosts' records.
    if (!runBmicCommand(read, &system, result) || !result.IsSuccess())
        return result;
    // The form used for decoding here must be the one passed to the send below, or the untouched
    // identifiers would be written back in another encoding.
    std::map<Common::string, std::array<char, 16>> table = tableByIdentifier(*read.payload(), isBinary(form));
    const std::optional<Common::string> identifier = checkedIdentifier(GetArgument(ATTR_NAME_INITIATOR_ID), form);
    if (!identifier) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_INITIATOR_ID, result);
        return result;
    }
    const Common::string name = GetArgument(ATTR_NAME_CONNECTION_NAME);
    // Accepts 1 to 16 characters. A name of 16 fills the field completely and leaves no room for a
    // terminating zero.
    if (name.empty() || name.size() > kLongestName) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_CONNECTION_NAME, result);
        return result;
    }
    // Indexing covers both cases: a listed identifier gets the new name, an unlisted one a new
    // entry in its sorted place. With A and C in the table, creating B sends A, B, C.
    table[*identifier] = connectionNameField(name);
    std::vector<ServerNameRecord> records;
    for (const auto &[id, field] : table)
        records.push_back({id, field});
    sendServerNameTable(records, isBinary(form), system, result);
    return result;
}

} // namespace Operations
