/*
 * Shared steps of the settings tests, on both sides of an operation. Before it, discovery of
 * physical drives is attached and arguments are turned into the form an operation takes. After it,
 * results, capabilities and the simulator's records are turned into plain strings and vectors that
 * a test can compare. Absent data becomes "(absent)" or an empty vector, so a failed lookup shows
 * up as a mismatch in the test.
 */
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/PerformIfShown.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/PhysicalDrive.h"

namespace SettingsScene {

void attachPhysicalDrives()
{
    Operations::InstallSchemaHooks();
    // The type's operation list and the creator are registered first, because the attach below
    // finds its creator by type and operation name.
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                               DeviceOperationRegistry<Schema::PhysicalDrive>::GetOperationList());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverPhysicalDrive>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_PHYSICAL_DRIVES);
}

Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const Arguments &arguments)
{
    // The arguments stay on the operation object, so pass a new one for each call unless they
    // should add up.
    for (const auto &[name, value] : arguments)
        operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name.c_str(),
                               Core::AttributeValue(value.c_str()));
    return performIfShown(device, operation);
}

std::string text(const Core::AttributeSource &source, const char *name)
{
    return source.HasAttribute(name) ? source.GetAttribute(name).c_str() : "(absent)";
}

std::vector<std::string> offeredValues(const Core::CapabilityPtr &description, const char *argument)
{
    std::vector<std::string> offered;
    // A description without arguments has no first child to dereference, so it yields no values.
    if (description->BeginChildren() == description->EndChildren())
        return offered;
    // Takes the first argument of the description, whatever its name. The argument parameter
    // selects the attribute read from its instances, so a name that does not fit gives "(absent)"
    // entries.
    const Core::CapabilityPtr named = *description->BeginChildren();
    for (auto instance = named->BeginChildren(); instance != named->EndChildren(); ++instance) {
        std::string value = text(**instance, argument);
        // Default is appended before current, and tests rely on that order for a value with both
        // marks.
        if ((*instance)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE))
            value += " (default)";
        if ((*instance)->HasAttributeValue(ATTR_NAME_CURRENT_VALUE, ATTR_VALUE_CURRENT_VALUE_TRUE))
            value += " (current)";
        offered.push_back(value);
    }
    return offered;
}

std::vector<uint8_t> lastDataOut(const char *device, uint8_t opcode)
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState(device);
    // Covers an unknown controller as well as an opcode that has carried no data, for which at()
    // would throw.
    if (!state || !state->lastDataOut.contains(opcode))
        return {};
    return state->lastDataOut.at(opcode);
}

// Returns copies, so the entries outlast a later clearing of the log.
std::vector<OstrelSim::LogEntry> callsOf(OstrelSim::Function function)
{
    std::vector<OstrelSim::LogEntry> calls;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        if (entry.function == function)
            calls.push_back(entry);
    return calls;
}

} // namespace SettingsScene
