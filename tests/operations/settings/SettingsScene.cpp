#include "tests/operations/settings/SettingsScene.h"

namespace SettingsScene {

Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const Arguments &arguments)
{
    for (const auto &[name, value] : arguments)
        operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name.c_str(),
                               Core::AttributeValue(value.c_str()));
    return device->Perform(operation);
}

std::string text(const Core::AttributeSource &source, const char *name)
{
    return source.HasAttribute(name) ? source.GetAttribute(name).c_str() : "(absent)";
}

std::vector<OstrelSim::LogEntry> callsOf(OstrelSim::Function function)
{
    std::vector<OstrelSim::LogEntry> calls;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        if (entry.function == function)
            calls.push_back(entry);
    return calls;
}

} // namespace SettingsScene
