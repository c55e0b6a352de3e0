/*
 * Translates between a named rescan type and two separate switches, the bus-rescan flag and option
 * 1 of the Ostrel library. One table serves both directions: the capability marks the row that
 * equals the present state of both switches, and the visit looks up the requested name and sets
 * the switches from its row. No state is kept here, so each call reads the switches afresh.
 */
#include "operations/settings/WriteBusRescanType.h"

#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/discovery/switches/BusRescanSwitch.h"

#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"

namespace Operations {
namespace {

constexpr uint32_t BUS_RESCAN_OPTION = 1;
constexpr uint32_t READ_OPTION = 0;
constexpr uint32_t WRITE_OPTION = 1;

// The two switches a rescan type stands for.
struct RescanType {
    const char *name;
    bool flag;
    bool libraryOption;
};

const RescanType rescanTypes[] = {
    {ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED, false, false},
    {ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED, true, true},
    {ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED, true, false},
};

bool libraryRescans()
{
    // The value starts at 1 and a non-zero return also counts as on, so a read that fails or
    // leaves the value alone reports a rescanning library.
    uint32_t value = 1;
    return OstrelOption(BUS_RESCAN_OPTION, &value, READ_OPTION) != 0 || value == 1;
}

const RescanType *rescanTypeNamed(const Common::string &name)
{
    for (const RescanType &type : rescanTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

} // namespace

WriteBusRescanType::WriteBusRescanType() : Core::DeviceOperation(7)
{
}

Common::string WriteBusRescanType::GetName()
{
    return OPERATION_WRITE_BUS_RESCAN_TYPE;
}

int WriteBusRescanType::GetKind()
{
    return KIND_WRITE;
}

// The current type is the one both switches match; a flag off with the library rescanning
// matches none.
Core::CapabilityPtr WriteBusRescanType::GetCapability(Core::DevicePtr)
{
    const bool flag = IsBusRescanEnabled();
    const bool option = libraryRescans();
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_BUS_RESCAN_TYPE);
    for (const RescanType &type : rescanTypes) {
        // The default is chosen by content, the row with both switches on, so the order of the
        // table does not matter.
        const bool isDefault = type.flag && type.libraryOption;
        const bool isCurrent = type.flag == flag && type.libraryOption == option;
        PublishCapability(argument.get(), argumentValue(type.name, isDefault, isCurrent));
    }
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteBusRescanType::Visit(Schema::ModRoot &)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_BUS_RESCAN_TYPE)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BUS_RESCAN_TYPE, result);
        return result;
    }
    const RescanType *type = rescanTypeNamed(GetArgument(ATTR_NAME_BUS_RESCAN_TYPE));
    if (type == nullptr) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BUS_RESCAN_TYPE, result);
        return result;
    }
    // Reached only once the name is found, so a missing or unknown type changes neither switch.
    SetBusRescanEnabled(type->flag);
    // After a failed read, which counts as on, ALL_ENABLED writes nothing while the other two
    // types still write 0.
    if (libraryRescans() != type->libraryOption) {
        uint32_t value = type->libraryOption ? 1 : 0;
        OstrelOption(BUS_RESCAN_OPTION, &value, WRITE_OPTION);
    }
    return result;
}

} // namespace Operations
