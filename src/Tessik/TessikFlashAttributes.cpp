/*
 * Turns device attributes into text and readable log lines. Both logging paths shorten names and
 * values through the same two helpers; the value helper needs the raw attribute name, because a
 * value can repeat it. The class's methods indent their value lines, the free function does not.
 */
#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/EngineText.h"

#include "core/Device.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"

namespace {

// "ATTR_NAME_BACKGROUND_ACTIVITY_STATE" reads "BACKGROUND ACTIVITY STATE".
std::string readableName(const std::string &name)
{
    return replaceChar(stripPrefix(name, "ATTR_NAME_"), '_', ' ');
}

// "ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE" of that attribute reads "DISABLE".
std::string readableValue(const std::string &name, const std::string &value)
{
    // ATTR_VALUE_ has to go first, since only then can the attribute's own name stand at the start
    // of the text.
    return stripPrefix(stripPrefix(value, "ATTR_VALUE_"), stripPrefix(name, "ATTR_NAME_") + "_");
}

} // namespace

std::string TessikFlash::trimSpaces(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Empty or all-blank text ends here; substr would throw on npos.
    if (first == std::string::npos)
        return {};
    // For "  ab " first is 2 and the last non-blank 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TessikFlash::getAttributeText(const Core::DevicePtr &device, const char *name, const std::string &fallback)
{
    // The fallback stands in only for an absent attribute; a present but empty one gives empty
    // text.
    if (!device->HasAttribute(name))
        return fallback;
    return device->GetAttribute(name).c_str();
}

void TessikFlash::logAttributeValue(const std::string &name, const std::string &value)
{
    util::log("   %s = %s", readableName(name).c_str(), Common::printable(readableValue(name, value)).c_str());
}

void TessikFlash::logAttributes(const Core::DevicePtr &device)
{
    for (auto it = device->BeginAttributes(); it != device->EndAttributes(); ++it)
        logAttributeValue(it->first.c_str(), it->second.toString().c_str());
}

void TessikFlash::logAttribute(const Core::DevicePtr &device, const char *name)
{
    const std::string text = getAttributeText(device, name, "");
    if (text.empty())
        util::log("Failed to find attribute %s", name);
    logAttributeValue(name, text);
}

void logDeviceAttribute(const Core::DevicePtr &device, const char *name)
{
    if (!device->HasAttribute(name)) {
        util::log("Attribute %s: not available", name);
        return;
    }
    const std::string value = device->GetAttribute(name).c_str();
    util::log("%s = %s", readableName(name).c_str(), Common::printable(readableValue(name, value)).c_str());
}
