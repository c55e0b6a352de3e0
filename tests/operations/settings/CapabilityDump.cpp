/*
 * Renders a capability tree as text and loads the stored text to compare it with. The tree
 * alternates between argument classes and their values, and a value may hold further classes, so
 * the dump recurses from value to nested class. The root itself is not printed; its children start
 * at the left margin.
 */
#include "tests/operations/settings/CapabilityDump.h"

#include "operations/settings/CacheVocabulary.h"

#include "core/Vocabulary.h"
#include "tests/support/source/SourceFolder.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace SettingsScene {
namespace {

// Text that lacks the prefix comes back whole, so an unexpected constant stays visible in the
// dump.
std::string withoutPrefix(const Common::string &text, std::string_view prefix)
{
    std::string_view value(text.c_str());
    if (value.starts_with(prefix))
        value.remove_prefix(prefix.size());
    return std::string(value);
}

void dumpClass(Core::Capability &argument, const std::string &indent, std::string &out)
{
    const Common::string name = argument.GetAttribute(ATTR_NAME_ATTRIBUTE_NAME);
    out += indent + name.c_str() + " " +
           withoutPrefix(argument.GetAttribute(ATTR_NAME_INSTANCE_TYPE), "ATTR_VALUE_INSTANCE_TYPE_") + " " +
           withoutPrefix(argument.GetAttribute(ATTR_NAME_INSTANCE_RANGE), "ATTR_VALUE_INSTANCE_RANGE_");
    // The maximum alone decides whether bounds are printed; the minimum is read along with it.
    if (argument.HasAttribute(ATTR_NAME_MAXIMUM_VALUE))
        out += std::string(" ") + argument.GetAttribute(ATTR_NAME_MINIMUM_VALUE).c_str() + ".." +
               argument.GetAttribute(ATTR_NAME_MAXIMUM_VALUE).c_str();
    if (argument.HasAttribute(ATTR_NAME_CACHE_RATIO_INCREMENT))
        out += std::string(" step ") + argument.GetAttribute(ATTR_NAME_CACHE_RATIO_INCREMENT).c_str();
    out += "\n";
    for (auto instance = argument.BeginChildren(); instance != argument.EndChildren(); ++instance) {
        // A value is stored under the attribute that its class names, so the class's name is the
        // key here.
        const std::string value = (*instance)->GetAttribute(name).c_str();
        out += indent + "  " + (value.empty() ? "\"\"" : value);
        if ((*instance)->HasAttributeValue(ATTR_NAME_CURRENT_VALUE, ATTR_VALUE_CURRENT_VALUE_TRUE))
            out += " current";
        if ((*instance)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE))
            out += " default";
        out += "\n";
        // Four more spaces: two for the value's own level and two to sit below it.
        for (auto nested = (*instance)->BeginChildren(); nested != (*instance)->EndChildren(); ++nested)
            dumpClass(**nested, indent + "    ", out);
    }
}

} // namespace

std::string dumpCapability(const Core::CapabilityPtr &root)
{
    std::string out;
    for (auto child = root->BeginChildren(); child != root->EndChildren(); ++child)
        dumpClass(**child, "", out);
    return out;
}

std::string goldenText(const std::string &name)
{
    // A file that cannot be opened yields empty text, which differs from a dump with content.
    std::ifstream file(testsupport::sourceFolder() + "/tests/operations/settings/golden/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace SettingsScene
