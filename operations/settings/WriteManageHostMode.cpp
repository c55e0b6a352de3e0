/*
 * Offers the host modes a controller knows for an initiator and applies the chosen one.
 * GetCapability reads the controller's mode table and publishes each name with its number;
 * modeNumber walks that same tree to turn the requested name back into a number, so the two must
 * agree on its nesting. Visit gathers everything first, namely the host-attribute list, the mode
 * number and the server-name table, and only then sends the edited list and after it the table.
 */
#include "operations/settings/WriteManageHostMode.h"

#include "operations/settings/AccessKeyFallback.h"
#include "operations/settings/HostAccessVocabulary.h"
#include "operations/settings/HostIdentifierForm.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/FilterIsHostModeController.h"
#include "operations/discovery/switches/AccessKey.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/Vocabulary.h"
#include "foundation/HexText.h"
#include "foundation/NumberText.h"
#include "schema/FindController.h"
#include "schema/Initiator.h"
#include "schema/Vocabulary.h"
#include "transport/MaintainHostAttributes.h"
#include "transport/ReportHostAttributes.h"
#include "transport/ReportHostModes.h"

namespace Operations {
namespace {

// An absent attribute reads as empty text, so callers need one test for both missing and empty.
Common::string textOf(Core::Device &device, const char *name)
{
    return device.HasAttribute(name) ? device.GetAttribute(name) : Common::string();
}

class WriteManageHostModeFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // Tested before the controller, so an initiator lacking the name gets this reason whatever
        // state the controller is in.
        if (textOf(*device, ATTR_NAME_CONNECTION_NAME).empty())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_REQUIRES_CONNECTION_NAME);
        const Core::DevicePtr controller = storageSystemController(Schema::FindController(device));
        Core::FilterReturn answer = FilterControllerStatus().Apply(controller);
        // The host-mode test runs only once the status test has passed; otherwise the status
        // filter's own answer is returned.
        if (answer.IsAvailable())
            answer = FilterIsHostModeController().Apply(controller);
        return answer;
    }
};

// The capability's first class, whatever its name: the host modes.
Core::CapabilityPtr firstChild(const Core::CapabilityPtr &node)
{
    return node->BeginChildren() == node->EndChildren() ? Core::CapabilityPtr() : *node->BeginChildren();
}

Core::OperationReturn failure()
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
}

} // namespace

WriteManageHostMode::WriteManageHostMode() : Core::DeviceOperation(7)
{
}

Common::string WriteManageHostMode::GetName()
{
    return OPERATION_WRITE_MANAGE_HOST_MODE;
}

int WriteManageHostMode::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageHostMode::pFilterImpl() const
{
    return Core::FilterPtr(new WriteManageHostModeFilter());
}

// The controller's modes in ascending number, each with its number beneath; the lowest-numbered
// name is the default. A table that cannot be read offers none.
Core::CapabilityPtr WriteManageHostMode::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_HOST_MODE);
    Common::map<unsigned char, Common::string> modes;
    uint32_t generation = 0;
    ReportHostModes report(modes, generation);
    auto *initiator = dynamic_cast<SCSIDevice *>(device.get());
    // A device that is no SCSIDevice, a failed report or an empty table leaves the argument
    // without values. The empty test also guards the begin() below.
    if (initiator != nullptr && executeWithKeyFallback(report, *initiator) && !modes.empty()) {
        const Common::string lowest = modes.begin()->second;
        const Common::string current = textOf(*device, ATTR_NAME_HOST_MODE);
        for (const auto &[number, name] : modes) {
            Core::CapabilityPtr value = argumentValue(name.c_str(), name == lowest, name == current);
            // modeNumber relies on this nesting of mode name, number class and number value, and
            // takes the first child at both lower levels.
            Core::CapabilityPtr numberClass = closedTextChoice(ATTR_NAME_HOST_MODE_NUMBER);
            // Widened so the byte is passed as a number and not as a character type.
            PublishCapability(numberClass.get(), argumentValue(Common::toString(unsigned(number)), false, false));
            PublishCapability(value.get(), numberClass);
            PublishCapability(argument.get(), value);
        }
    }
    PublishCapability(root.get(), argument);
    return root;
}

// Looked up in a freshly built description, so the controller's table is read again.
std::optional<unsigned char> WriteManageHostMode::modeNumber(Schema::Initiator &initiator, const Common::string &mode)
{
    // The argument has to stay the first class under the root, because it is found by position and
    // not by name.
    const Core::CapabilityPtr modes = firstChild(GetCapability(initiator.GetSharedThis()));
    if (modes.get() == nullptr)
        return std::nullopt;
    for (auto value = modes->BeginChildren(); value != modes->EndChildren(); ++value) {
        if (!(*value)->HasAttributeValue(ATTR_NAME_HOST_MODE, mode))
            continue;
        const Core::CapabilityPtr numberClass = firstChild(*value);
        // A value without a number class passes its null pointer on, so the test below covers both
        // missing levels.
        const Core::CapabilityPtr number = numberClass.get() != nullptr ? firstChild(numberClass) : numberClass;
        if (number.get() == nullptr || !number->HasAttribute(ATTR_NAME_HOST_MODE_NUMBER))
            return std::nullopt;
        unsigned char parsed = 0;
        Common::parseUInt8(parsed, number->GetAttribute(ATTR_NAME_HOST_MODE_NUMBER));
        return parsed;
    }
    return std::nullopt;
}

Core::OperationReturn WriteManageHostMode::Visit(Schema::Initiator &initiator)
{
    Common::list<HostAttributeEntry> hosts;
    uint32_t generation = 0;
    ReportHostAttributes report(hosts, generation);
    if (!executeWithKeyFallback(report, initiator))
        return failure();
    const Common::string mode = HasArgument(ATTR_NAME_HOST_MODE) ? GetArgument(ATTR_NAME_HOST_MODE) : "";
    const std::optional<unsigned char> number = modeNumber(initiator, mode);
    // A mode name the table does not hold ends the request here, before anything is written.
    if (!number || textOf(initiator, ATTR_NAME_CONNECTION_NAME).empty())
        return failure();
    const Common::string identifier = textOf(initiator, ATTR_NAME_INITIATOR_ID);
    for (HostAttributeEntry &host : hosts) {
        // The entry's bytes are compared as text, so a match needs the initiator's identifier in
        // exactly the form toHexString gives; a difference in letter case or separators would
        // leave the list unedited.
        if (Common::toHexString(host.hostIdentifier, sizeof host.hostIdentifier, "") != identifier)
            continue;
        host.attribute = *number;
        // True only when an offline initiator goes to the default mode; an online one set to
        // default, or an offline one set to another mode, gets false. Entries that do not match
        // keep the flag they have.
        host.writeFlag = textOf(initiator, ATTR_NAME_STATUS) == Common::string(ATTR_VALUE_STATUS_OFFLINE) &&
                         mode == Common::string(ATTR_VALUE_HOST_MODE_DEFAULT);
        break;
    }
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Read ahead of the attribute write, so a failure here returns with the host mode still
    // unchanged.
    SenseControllerCommand<ReadServerNameTrait> read(0, 0);
    if (!runBmicCommand(read, &initiator, result) || !result.IsSuccess())
        return result;
    // The whole list goes back, not just the edited entry, together with the generation obtained
    // by the report above.
    MaintainHostAttributes maintain(hosts, GetAccessKey(), generation);
    if (!hosts.empty() && !executeWithKeyFallback(maintain, initiator))
        return failure();
    // Any change of mode has been sent by now, so a failed result from this write does not mean
    // that the old mode still applies.
    SetControllerCommand<WriteServerNameTrait> write(read.payload(), 0, 0);
    runBmicCommand(write, &initiator, result);
    return result;
}

} // namespace Operations
