/*
 * Sends a controller one command whose single flag tells a plain flush from a flush that also
 * disables the cache. The filter checks for pending changes, the cache board and the controller's
 * role; GetCapability offers the two values, and Visit maps the chosen one to the flag and runs
 * the command.
 */
#include "operations/settings/WriteFlushDisableCache.h"

#include "operations/settings/CacheVocabulary.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"
#include "operations/common/SetArgumentStatus.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

namespace Operations {
namespace {

class FlushDisableCacheFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // Pending changes are tested before the hardware, and the answer is passed on with the
        // reason that filter gave.
        const Core::FilterReturn pending = FilterIsVirtualStateCacheEmpty().Apply(device);
        if (!pending.IsAvailable())
            return pending;
        if (!device->HasAttributeValue(ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT);
        // A controller that reports no redundant state passes, as it has no partner to defer to.
        // One that does report it must be active or primary.
        if (device->HasAttribute(ATTR_NAME_REDUNDANT_STATE) &&
            !device->HasAttributeValue(ATTR_NAME_REDUNDANT_STATE, ATTR_VALUE_REDUNDANT_STATE_ACTIVE) &&
            !device->HasAttributeValue(ATTR_NAME_REDUNDANT_STATE, ATTR_VALUE_REDUNDANT_STATE_PRIMARY))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_ACTIVE_OR_PRIMARY_ARRAY_CONTROLLER);
        return Core::FilterReturn();
    }
};

} // namespace

WriteFlushDisableCache::WriteFlushDisableCache() : Core::DeviceOperation(7)
{
}

Common::string WriteFlushDisableCache::GetName()
{
    return OPERATION_WRITE_FLUSH_DISABLE_CACHE;
}

int WriteFlushDisableCache::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteFlushDisableCache::pFilterImpl() const
{
    return Core::FilterPtr(new FlushDisableCacheFilter());
}

Core::CapabilityPtr WriteFlushDisableCache::GetCapability(Core::DevicePtr)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_CACHE_FLAG);
    // Flushing is the default, so the cache is disabled only when that value is picked on purpose.
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_CACHE_FLAG_DISABLE, false));
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_CACHE_FLAG_FLUSH, true));
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteFlushDisableCache::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // A call without the argument is refused before a command is built; falling through would have
    // sent a flush nobody asked for.
    if (!HasArgument(ATTR_NAME_CACHE_FLAG)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_CACHE_FLAG, result);
        return result;
    }
    Common::copy_ptr<_FLUSH_DISABLE_CACHE> payload;
    // Only the disable value sets the flag to 1. Any other text, not just the listed flush value,
    // gives 0 and so a flush.
    payload->wDisableFlag = HasArgumentValue(ATTR_NAME_CACHE_FLAG, ATTR_VALUE_CACHE_FLAG_DISABLE) ? 1 : 0;
    SetControllerCommand<FlushDisableCacheTrait> command(payload, 0, 0);
    runBmicCommand(command, &controller, result);
    return result;
}

} // namespace Operations
