/*
 * Edits the controller's cache configuration by read, modify and write: the sensed payload is
 * changed through a bitmap and sent back whole, so its other fields return as read.
 */
#include "operations/configuration/LogicalDriveAccelerator.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"

namespace Operations {

void SwitchLogicalDriveAccelerator(BMICDevice &facet, uint16_t driveNumber, bool enabled, Core::OperationReturn &result)
{
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> sense(0, 0);
    if (!runBmicCommand(sense, &facet, result) || !result.IsSuccess())
        return;
    Common::copy_ptr<_CACHE_CONFIG_STATUS> cache = sense.payload();
    // The map marks the drives whose accelerator is on; a set disable flag means none is.
    CacheDisabledMap on(facet);
    if (cache->bDisableFlag == 0) {
        on.LoadFrom(cache);
        on.Invert();
    }
    on.SetBit(driveNumber, enabled);
    cache->bDisableFlag = on.Count() == 0 ? 1 : 0;
    // Back to the stored meaning, where a set bit marks a drive that is off; the count above needs
    // the bits while they still mean on.
    on.Invert();
    on.Store(cache);
    SetControllerCommand<SetControllerCacheConfigStatusTrait> set(cache, 0, 0);
    runBmicCommand(set, &facet, result);
}

} // namespace Operations
