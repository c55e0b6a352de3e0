/*
 * Climbs from the drive to the device that Schema::FindController gives, then searches from there
 * for the first device typed as an array controller.
 */
#include "operations/flash/CarrierController.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"

namespace Operations {

Schema::ArrayController *carrierController(const Core::DevicePtr &drive)
{
    const Core::DevicePtr start = Schema::FindController(drive);
    if (start.get() == nullptr)
        return nullptr;
    Core::DeviceFinder finder(start);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    // A search without a match needs no test of its own, since dynamic_cast turns null into null.
    return dynamic_cast<Schema::ArrayController *>(finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS).get());
}

} // namespace Operations
