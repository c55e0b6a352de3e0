/*
 * Switches a storage system between the explicit and implicit submode by changing one flag in the
 * controller's redundancy parameters. The filter admits configured systems that report a submode,
 * and GetCapability offers both values with the reported one as current. Visit then does a read,
 * modify and write: it senses the parameter block, edits it in the sense command's own buffer and
 * sends that same buffer back. The read has to come first, since the write carries the whole block
 * and not just the flag.
 */
#include "operations/settings/WriteSetAsymmetricalActiveActiveSubmode.h"

#include "operations/settings/RedundancyVocabulary.h"
#include "operations/settings/ConfiguredControllerChain.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/StorageSystem.h"

namespace Operations {
namespace {

constexpr unsigned char kWrittenSlotFlag = 0x80;    // of bSlotControlFlags, on every write
constexpr unsigned short kExplicitSubmode = 0x0001; // of wMoreSlotControlFlags

class WriteSetAsymmetricalActiveActiveSubmodeFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // This check goes first, so an unconfigured system is refused with that reason even if it
        // also lacks the submode attribute.
        const Core::FilterReturn configured = configuredControllerInOrder(device);
        if (!configured.IsAvailable())
            return configured;
        // The presence of the attribute stands for the mode here; its value is not looked at.
        if (!device->HasAttribute(ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_REDUNDANCY_MODE_NOT_ASYMMETRICAL_ACTIVE_ACTIVE);
        return Core::FilterReturn();
    }
};

} // namespace

WriteSetAsymmetricalActiveActiveSubmode::WriteSetAsymmetricalActiveActiveSubmode() : Core::DeviceOperation(7)
{
}

Common::string WriteSetAsymmetricalActiveActiveSubmode::GetName()
{
    return OPERATION_WRITE_SET_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE;
}

int WriteSetAsymmetricalActiveActiveSubmode::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetAsymmetricalActiveActiveSubmode::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetAsymmetricalActiveActiveSubmodeFilter());
}

Core::CapabilityPtr WriteSetAsymmetricalActiveActiveSubmode::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE);
    for (const char *submode : {ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_EXPLICIT,
                                ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_IMPLICIT})
        PublishCapability(
            argument.get(),
            argumentValue(submode, submode == ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_IMPLICIT,
                          device->HasAttributeValue(ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE, submode)));
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteSetAsymmetricalActiveActiveSubmode::Visit(Schema::StorageSystem &storageSystem)
{
    // The status starts as success and is replaced when the argument is missing; the same object
    // is then handed to both commands.
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE, result);
        return result;
    }
    SenseControllerCommand<SenseRedundantParameterTrait> sense(0, 0);
    // Both the run and the status in the result must be good. Otherwise the payload may not hold
    // the controller's real settings, and writing it back would overwrite them.
    if (!runBmicCommand(sense, &storageSystem, result) || !result.IsSuccess())
        return result;
    // This is a reference into the sense command, not a copy, so the edits below are what the set
    // command receives, and sense must live until that command has run.
    _REDUNDANT_CONTROLLER_PARAMETERS &parameters = *sense.payload();
    parameters.bSlotControlFlags |= kWrittenSlotFlag;
    const unsigned short flags = parameters.wMoreSlotControlFlags;
    // Only the lowest bit changes. With flags 0x0005, implicit gives 0x0004 and explicit leaves
    // 0x0005; with 0x0004, explicit gives 0x0005. The casts are needed because the bit operations
    // yield int.
    parameters.wMoreSlotControlFlags = HasArgumentValue(ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE,
                                                        ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_IMPLICIT)
                                           ? static_cast<unsigned short>(flags & ~kExplicitSubmode)
                                           : static_cast<unsigned short>(flags | kExplicitSubmode);
    SetControllerCommand<SetRedundantParameterTrait> set(sense.payload(), 0, 0);
    runBmicCommand(set, &storageSystem, result);
    return result;
}

} // namespace Operations
