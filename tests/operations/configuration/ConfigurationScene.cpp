#include "tests/operations/configuration/ConfigurationScene.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"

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
    device->RemoveAttribute(name);
    if (value != nullptr && *value != '\0')
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value));
}

Core::OperationReturn perform(const Core::DevicePtr &device, Core::DeviceOperation *operation,
                              const std::vector<std::pair<const char *, std::string>> &arguments)
{
    const Core::DeviceOperationPtr held(operation);
    for (const auto &[name, value] : arguments)
        held->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value.c_str()));
    return device->Perform(held);
}

} // namespace ConfigurationScene
