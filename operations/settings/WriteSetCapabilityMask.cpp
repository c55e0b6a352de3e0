/*
 * Maps named arguments onto the flags behind CapabilityMask and sends nothing to a device. One
 * table drives both directions: GetCapability walks it to offer an enable and a disable value for
 * each flag, and Visit looks up each given argument in it and applies the value. A new flag
 * therefore needs one more row and no new code in either method.
 */
#include "operations/settings/WriteSetCapabilityMask.h"

#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/NullFilter.h"
#include "core/Vocabulary.h"

namespace Operations {
namespace {

// One flag's argument: its name, its two values, the flag, and the flag that follows it.
struct MaskArgument {
    const char *name;
    const char *enable;
    const char *disable;
    CapabilityMask::Flag flag;
    // A flag with no follower names itself here, so apply can set both fields without a test.
    CapabilityMask::Flag alsoSets;
};

const MaskArgument maskArguments[] = {
    {ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL, ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ENABLE,
     ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_DISABLE, CapabilityMask::EXPERIMENTAL, CapabilityMask::LD_ALIGNMENT},
    {ATTR_NAME_CAPABILITY_MASK_KORR, ATTR_VALUE_CAPABILITY_MASK_KORR_ENABLE, ATTR_VALUE_CAPABILITY_MASK_KORR_DISABLE,
     CapabilityMask::KORR, CapabilityMask::KORR},
    {ATTR_NAME_CAPABILITY_MASK_LD_ALIGNMENT, ATTR_VALUE_CAPABILITY_MASK_LD_ALIGNMENT_ENABLE,
     ATTR_VALUE_CAPABILITY_MASK_LD_ALIGNMENT_DISABLE, CapabilityMask::LD_ALIGNMENT, CapabilityMask::LD_ALIGNMENT},
    {ATTR_NAME_CAPABILITY_MASK_GENERIC_CONTROLLER, ATTR_VALUE_CAPABILITY_MASK_GENERIC_CONTROLLER_ENABLE,
     ATTR_VALUE_CAPABILITY_MASK_GENERIC_CONTROLLER_DISABLE, CapabilityMask::GENERIC_CONTROLLER,
     CapabilityMask::GENERIC_CONTROLLER},
    {ATTR_NAME_CAPABILITY_MASK_OFFLINE, ATTR_VALUE_CAPABILITY_MASK_OFFLINE_ENABLE,
     ATTR_VALUE_CAPABILITY_MASK_OFFLINE_DISABLE, CapabilityMask::OFFLINE, CapabilityMask::OFFLINE},
};

// The result points into the static table, so the caller does not own it. It is null for an
// unknown name and must be tested before use.
const MaskArgument *maskArgumentNamed(const Common::string &name)
{
    for (const MaskArgument &argument : maskArguments)
        if (name == argument.name)
            return &argument;
    return nullptr;
}

// A value that names neither leaves the flag as it is.
void apply(const MaskArgument &argument, const Common::string &value)
{
    if (value != argument.enable && value != argument.disable)
        return;
    // The value is one of the two by now, so anything but enable means disable.
    const bool on = value == argument.enable;
    CapabilityMask::Set(argument.flag, on);
    // Enabling EXPERIMENTAL and then disabling LD_ALIGNMENT leaves the first on and the second
    // off; in the reverse order both end up on.
    CapabilityMask::Set(argument.alsoSets, on);
}

class WriteSetCapabilityMaskFilter : public Core::NullFilter {};

} // namespace

WriteSetCapabilityMask::WriteSetCapabilityMask() : Core::DeviceOperation(7)
{
}

Common::string WriteSetCapabilityMask::GetName()
{
    return OPERATION_WRITE_SET_CAPABILITY_MASK;
}

int WriteSetCapabilityMask::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetCapabilityMask::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetCapabilityMaskFilter());
}

Core::CapabilityPtr WriteSetCapabilityMask::GetCapability(Core::DevicePtr)
{
    Core::CapabilityPtr root(new Core::Capability());
    for (const MaskArgument &mask : maskArguments) {
        // The mask is read afresh for each row, and exactly one of the row's two values gets a
        // true third flag.
        const bool on = CapabilityMask::IsSet(mask.flag);
        Core::CapabilityPtr argument = closedTextArgument(mask.name);
        PublishCapability(argument.get(), argumentValue(mask.enable, false, on));
        PublishCapability(argument.get(), argumentValue(mask.disable, true, !on));
        PublishCapability(root.get(), argument);
    }
    return root;
}

Core::OperationReturn WriteSetCapabilityMask::Visit(Schema::ModRoot &)
{
    for (auto it = BeginArguments(); it != EndArguments(); ++it) {
        const MaskArgument *argument = maskArgumentNamed(it->second.first);
        // A known name is not enough: an argument that comes with another action than
        // ACTION_ABSOLUTE fails the visit too.
        if (argument == nullptr || it->first != ACTION_ABSOLUTE)
            return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        apply(*argument, it->second.second.toString());
    }
    // An empty argument list also ends here, as success with nothing changed.
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS));
}

} // namespace Operations
