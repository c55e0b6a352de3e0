#include "operations/configuration/ControllerView.h"

#include "operations/configuration/ReadForWrite.h"

#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/ControllerCommand.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"

namespace Operations {
namespace {

// Reads the number's configuration into the view when the controller holds a drive there; false
// when the read failed.
bool readConfigurationAt(BMICDevice &facet, uint16_t number, ControllerView &view, Core::OperationReturn &result)
{
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(number, 0, 0);
    if (!ReadForWrite(sense, facet, result))
        return false;
    if (sense.payload()->wAssignedDrives != 0)
        view.drives.emplace(number, sense.payload());
    return true;
}

} // namespace

bool ControllerView::Read(BMICDevice &facet, const std::set<uint16_t> &known, ControllerView &view,
                          Core::OperationReturn &result)
{
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    if (!ReadForWrite(identify, facet, result))
        return false;
    const unsigned short configured = ConfiguredLogicalDriveCount(identify.payload());
    for (const uint16_t number : known) {
        if (!readConfigurationAt(facet, number, view, result))
            return false;
    }
    // Another host made a drive at a number the tree does not know: it is looked for.
    const unsigned int maximum = facet.getMaxLogicalDrives();
    for (unsigned int number = 0; number < maximum && view.drives.size() < configured; ++number) {
        if (!known.contains(static_cast<uint16_t>(number)) &&
            !readConfigurationAt(facet, static_cast<uint16_t>(number), view, result))
            return false;
    }
    view.whole = view.drives.size() >= configured;
    return true;
}

} // namespace Operations
