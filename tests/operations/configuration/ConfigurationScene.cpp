#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/PerformIfShown.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <optional>

namespace ConfigurationScene {

std::string text(const Core::AttributeSource &source, const char *name)
{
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
    device->RemoveAttribute(name);
    if (value != nullptr && *value != '\0')
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value));
}

void setPrivateText(const Core::DevicePtr &device, const char *name, const char *value)
{
    if (device.get() == nullptr)
        return;
    device->SetPrivateAttribute(Core::PrivateAttribute(name, Common::Any(Common::string(value))));
}

std::vector<std::string> offeredArguments(const Core::CapabilityPtr &description,
                                          const std::function<std::string(const std::string &)> &shown)
{
    std::vector<std::string> lines;
    for (auto argument = description->BeginChildren(); argument != description->EndChildren(); ++argument) {
        const std::string name = text(**argument, ATTR_NAME_ATTRIBUTE_NAME);
        std::string line = name + ":";
        for (auto value = (*argument)->BeginChildren(); value != (*argument)->EndChildren(); ++value) {
            const std::string valueText = text(**value, name.c_str());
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
    if (!state || state->lastDataOut.count(opcode) == 0)
        return {};
    return state->lastDataOut.at(opcode);
}

Core::OperationReturn perform(const Core::DevicePtr &device, Core::DeviceOperation *operation,
                              const std::vector<std::pair<const char *, std::string>> &arguments)
{
    const Core::DeviceOperationPtr held(operation);
    for (const auto &[name, value] : arguments)
        held->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value.c_str()));
    return performIfShown(device, held);
}

} // namespace ConfigurationScene
