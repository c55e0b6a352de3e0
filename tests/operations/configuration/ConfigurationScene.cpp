/*
 * Turns filter answers, capability trees and the simulator's state into plain strings, byte
 * vectors and pairs that a test can compare directly. Attributes are read through text(), so a
 * missing one shows up as a visible word in a failed comparison. The pairs that largestOffered()
 * draws from a create's description have the shape perform() takes as arguments, so a test can ask
 * for a drive and then create it.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/PerformIfShown.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <optional>

namespace ConfigurationScene {

std::string text(const Core::AttributeSource &source, const char *name)
{
    // Both branches are C strings, and the returned string is built from the pointer before the
    // statement ends.
    return source.HasAttribute(name) ? source.GetAttribute(name).c_str() : "(absent)";
}

std::string reasonOf(const Core::FilterReturn &answer)
{
    return answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON);
}

void set(const Core::DevicePtr &device, const char *name, const char *value)
{
    if (device.get() == nullptr)
        return;
    // Removing comes first, so that null or empty text leaves the attribute absent instead of
    // present with an empty value.
    device->RemoveAttribute(name);
    if (value != nullptr && *value != '\0')
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value));
}

void setPrivateText(const Core::DevicePtr &device, const char *name, const char *value)
{
    if (device.get() == nullptr)
        return;
    // Unlike set(), empty text is stored here and not taken as a removal. The Any holds a
    // Common::string, not the pointer passed in.
    device->SetPrivateAttribute(Core::PrivateAttribute(name, Common::Any(Common::string(value))));
}

std::vector<std::string> offeredArguments(const Core::CapabilityPtr &description,
                                          const std::function<std::string(const std::string &)> &shown)
{
    std::vector<std::string> lines;
    // The children of the description are arguments and their children the values offered.
    // Arguments nested below a value are not listed.
    for (auto argument = description->BeginChildren(); argument != description->EndChildren(); ++argument) {
        const std::string name = text(**argument, ATTR_NAME_ATTRIBUTE_NAME);
        std::string line = name + ":";
        for (auto value = (*argument)->BeginChildren(); value != (*argument)->EndChildren(); ++value) {
            // A value keeps its text under the attribute its argument names: below the argument
            // ATTR_NAME_RAID, each value is read from its own ATTR_NAME_RAID.
            const std::string valueText = text(**value, name.c_str());
            // An empty std::function tests false; calling it would throw.
            line += " " + (shown ? shown(valueText) : valueText);
            if ((*value)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE))
                line += " (default)";
            if ((*value)->HasAttributeValue(ATTR_NAME_CURRENT_VALUE, ATTR_VALUE_CURRENT_VALUE_TRUE))
                line += " (current)";
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<uint8_t> lastDataOut(const char *controller, uint8_t opcode)
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState(controller);
    // The opcode is counted first because at() throws for a missing key. An unknown controller
    // gives the same empty answer as an opcode without data.
    if (!state || state->lastDataOut.count(opcode) == 0)
        return {};
    return state->lastDataOut.at(opcode);
}

Core::OperationReturn perform(const Core::DevicePtr &device, Core::DeviceOperation *operation,
                              const std::vector<std::pair<const char *, std::string>> &arguments)
{
    // Owned before any argument is added, so that an exception from AddArgument still releases the
    // operation.
    const Core::DeviceOperationPtr held(operation);
    for (const auto &[name, value] : arguments)
        held->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value.c_str()));
    return performIfShown(device, held);
}

namespace {

// The instance of the node's class for the argument whose attribute has the value; null when none.
Core::CapabilityPtr instanceOf(const Core::CapabilityPtr &node, const char *argument, const char *name,
                               const char *value)
{
    // Null passes through, which lets callers nest these lookups without a check at each step.
    if (node.get() == nullptr)
        return node;
    for (Core::CapabilityList::iterator child = node->BeginChildren(); child != node->EndChildren(); ++child) {
        if (!(*child)->HasAttributeValue(ATTR_NAME_ATTRIBUTE_NAME, argument))
            continue;
        for (Core::CapabilityList::iterator each = (*child)->BeginChildren(); each != (*child)->EndChildren(); ++each)
            if ((*each)->HasAttributeValue(name, value))
                return *each;
    }
    return Core::CapabilityPtr();
}

Core::CapabilityPtr defaultOf(const Core::CapabilityPtr &node, const char *argument)
{
    return instanceOf(node, argument, ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE);
}

} // namespace

std::vector<std::pair<const char *, std::string>> largestOffered(const Core::CapabilityPtr &description,
                                                                 const char *level)
{
    // The description is a chain of choices: the level's instance holds the stripe sizes, a stripe
    // size the sectors, and those the sizes in blocks. Each step below the level follows the value
    // marked as default.
    const Core::CapabilityPtr stripe =
        defaultOf(instanceOf(description, ATTR_NAME_RAID, ATTR_NAME_RAID, level), ATTR_NAME_STRIPE_SIZE);
    const Core::CapabilityPtr sectors = defaultOf(stripe, ATTR_NAME_SECTORS);
    const Core::CapabilityPtr size = defaultOf(sectors, ATTR_NAME_USEABLE_BLOCKS);
    // A null at any step carries through to size, so this one check also covers stripe and
    // sectors, which are dereferenced below.
    if (size.get() == nullptr)
        return {};
    return {{ATTR_NAME_RAID, level},
            {ATTR_NAME_STRIPE_SIZE, text(*stripe, ATTR_NAME_STRIPE_SIZE)},
            {ATTR_NAME_SECTORS, text(*sectors, ATTR_NAME_SECTORS)},
            {ATTR_NAME_USEABLE_BLOCKS, text(*size, ATTR_NAME_USEABLE_BLOCKS)}};
}

} // namespace ConfigurationScene
