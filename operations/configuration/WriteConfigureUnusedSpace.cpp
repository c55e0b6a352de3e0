#include "operations/configuration/WriteConfigureUnusedSpace.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationRefresh.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/MadeLogicalDrives.h"
#include "operations/configuration/FilterConfigureUnusedSpace.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <optional>
#include <utility>
#include <vector>

namespace Operations {
namespace {

using Arguments = std::vector<std::pair<const char *, Common::string>>;

Core::CapabilityPtr createDescription(const Core::DevicePtr &array)
{
    if (!array->HasOperation(OPERATION_WRITE_CREATE_LOGICAL_DRIVE))
        return Core::CapabilityPtr();
    const Core::DeviceOperationPtr create = array->GetOperation(OPERATION_WRITE_CREATE_LOGICAL_DRIVE);
    return capabilityChildWith(create->GetCapability(array), ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_RAID);
}

Core::CapabilityPtr defaultOf(const Core::CapabilityPtr &node, const char *argument)
{
    return capabilityChildWith(capabilityChildWith(node, ATTR_NAME_ATTRIBUTE_NAME, argument), ATTR_NAME_DEFAULT_VALUE,
                               ATTR_VALUE_DEFAULT_VALUE_TRUE);
}

// The arguments of one create: the level asked for when offered, else the default one, with the
// defaults under it down to the largest size. For RAID 50 and 60 the walk passes through the
// default parity-group count, which goes along, so that no create lacks a valid count. Nothing
// when the description lacks a piece, so that no create goes out with an argument missing.
std::optional<Arguments> createArguments(const Core::CapabilityPtr &levels, const Core::CapabilityPtr &root,
                                         const Common::string &asked)
{
    Core::CapabilityPtr level =
        asked.empty() ? Core::CapabilityPtr() : capabilityChildWith(levels, ATTR_NAME_RAID, asked.c_str());
    if (level.get() == nullptr)
        level = capabilityChildWith(levels, ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE);
    if (level.get() == nullptr)
        return std::nullopt;
    Arguments arguments = {{ATTR_NAME_RAID, level->GetAttribute(ATTR_NAME_RAID)}};
    Core::CapabilityPtr below = level;
    const Core::CapabilityPtr groups = defaultOf(level, ATTR_NAME_PARITY_GROUP_COUNT);
    if (groups.get() != nullptr) {
        arguments.emplace_back(ATTR_NAME_PARITY_GROUP_COUNT, groups->GetAttribute(ATTR_NAME_PARITY_GROUP_COUNT));
        below = groups;
    }
    const Core::CapabilityPtr stripe = defaultOf(below, ATTR_NAME_STRIPE_SIZE);
    const Core::CapabilityPtr sectors = defaultOf(stripe, ATTR_NAME_SECTORS);
    const Core::CapabilityPtr size = capabilityChildWith(sectors, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_USEABLE_BLOCKS);
    if (size.get() == nullptr || !size->HasAttribute(ATTR_NAME_MAXIMUM_VALUE))
        return std::nullopt;
    arguments.emplace_back(ATTR_NAME_STRIPE_SIZE, stripe->GetAttribute(ATTR_NAME_STRIPE_SIZE));
    arguments.emplace_back(ATTR_NAME_SECTORS, sectors->GetAttribute(ATTR_NAME_SECTORS));
    arguments.emplace_back(ATTR_NAME_USEABLE_BLOCKS, size->GetAttribute(ATTR_NAME_MAXIMUM_VALUE));
    // The accelerator goes along only where the controller has a cache to switch.
    if (capabilityChildWith(root, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_ARRAY_ACCELERATOR).get() != nullptr)
        arguments.emplace_back(ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED);
    return arguments;
}

// The array with the unique id below the controller, as the last refresh left the tree.
Core::DevicePtr arrayWithId(const Core::DevicePtr &controller, const Common::string &id)
{
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, id));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

} // namespace

WriteConfigureUnusedSpace::WriteConfigureUnusedSpace() : Core::DeviceOperation(7)
{
}

Common::string WriteConfigureUnusedSpace::GetName()
{
    return OPERATION_WRITE_CONFIGURE_UNUSED_SPACE;
}

int WriteConfigureUnusedSpace::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteConfigureUnusedSpace::pFilterImpl() const
{
    return Core::FilterPtr(new FilterConfigureUnusedSpace());
}

Core::CapabilityPtr WriteConfigureUnusedSpace::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr levels = closedTextArgument(ATTR_NAME_RAID);
    const UnreadInOffer unread(device);
    const Core::CapabilityPtr offered = createDescription(device);
    if (offered.get() != nullptr) {
        for (Core::CapabilityList::iterator level = offered->BeginChildren(); level != offered->EndChildren(); ++level)
            levels->AddCapability(
                argumentValue(Core::AttributeValue((*level)->GetAttribute(ATTR_NAME_RAID)),
                              (*level)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE)));
    }
    root->AddCapability(levels);
    unread.NameOn(*root);
    return root;
}

Core::OperationReturn WriteConfigureUnusedSpace::Visit(Schema::Array &visited)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Common::string asked = GetArgument(ATTR_NAME_RAID);
    Core::DevicePtr array = visited.GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(array);
    const Common::string id = array->GetAttribute(ATTR_NAME_UNIQUE_ID);
    // An array whose drives or logical drives could not be read shows less room than it has, or
    // none: the creates below would stop short of what is free and answer success.
    if (!EveryLogicalDriveSeen(array, result))
        return result;
    const Core::WriteLedger::Scope reads;
    MadeLogicalDrives made;
    while (result.IsSuccess() && array.get() != nullptr && array->HasOperation(OPERATION_WRITE_CREATE_LOGICAL_DRIVE)) {
        const Core::DeviceOperationPtr create = array->GetOperation(OPERATION_WRITE_CREATE_LOGICAL_DRIVE);
        const Core::CapabilityPtr description = create->GetCapability(array);
        const std::optional<Arguments> arguments = createArguments(
            capabilityChildWith(description, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_RAID), description, asked);
        if (!arguments)
            break;
        // The create's offer and arguments come from reads of their own: one that failed would
        // have the create planned from a reply taken for zeros.
        if (EndsAtRefusedRead(reads, result))
            break;
        for (const auto &[name, value] : *arguments)
            create->AddArgument(ACTION_ABSOLUTE, name, Core::AttributeValue(value));
        const Common::string freeBefore = array->GetAttribute(ATTR_NAME_FREE_BLOCKS);
        result = array->Perform(create);
        made.Note(result);
        if (!result.IsSuccess() || controller.get() == nullptr)
            break;
        if (!Rereads(controller, result) || EndsAtRefusedRead(reads, result))
            break;
        array = arrayWithId(controller, id);
        // A create that changed nothing would be offered again and again.
        if (array.get() != nullptr && array->GetAttribute(ATTR_NAME_FREE_BLOCKS) == freeBefore)
            break;
    }
    if (result.IsSuccess())
        EndsAtRefusedRead(reads, result);
    made.Name(result);
    return result;
}

} // namespace Operations
