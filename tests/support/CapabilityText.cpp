/*
 * Flattens a capability tree into strings, so that tests can compare whole trees with plain
 * equality. Each class directly below the node gives one line, and nested classes are folded into
 * that line by recursion.
 */
#include "tests/support/CapabilityText.h"

#include "core/Vocabulary.h"

namespace DiscoveryScene {

namespace {

std::string describeClass(Core::Capability &argument)
{
    // The class's name serves twice: as the line's label and as the attribute under which each
    // instance keeps its value.
    const Common::string name = argument.GetAttribute(ATTR_NAME_ATTRIBUTE_NAME);
    std::string text = name.c_str();
    text += ":";
    for (auto instance = argument.BeginChildren(); instance != argument.EndChildren(); ++instance) {
        text += " ";
        text += (*instance)->GetAttribute(name).c_str();
        if ((*instance)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE))
            text += "*";
        // Nested classes follow the value and its default mark, so they read as belonging to this
        // instance.
        for (auto nested = (*instance)->BeginChildren(); nested != (*instance)->EndChildren(); ++nested)
            text += " [" + describeClass(**nested) + "]";
    }
    return text;
}

} // namespace

std::vector<std::string> describeCapability(const Core::CapabilityPtr &node)
{
    std::vector<std::string> lines;
    for (auto child = node->BeginChildren(); child != node->EndChildren(); ++child)
        lines.push_back(describeClass(**child));
    return lines;
}

} // namespace DiscoveryScene
