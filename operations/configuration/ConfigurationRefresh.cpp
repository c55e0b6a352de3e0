#include "operations/configuration/ConfigurationRefresh.h"

#include "operations/configuration/RefusedRead.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"

#include <algorithm>

namespace Operations {

bool Rereads(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    const Core::WriteLedger::Scope reads;
    const Core::OperationReturnList results = device->Reenumerate(Core::Device::ReenumeratePredicate());
    // A read refused within a reading that answers (a drive's identify, which only marks the array
    // read around it) left unread what the next step plans from: the write stops here, naming that
    // read and its device rather than the mark of a device it may itself have planned.
    if (EndsAtRefusedRead(reads, result))
        return false;
    if (std::all_of(results.begin(), results.end(), [](const Core::OperationReturn &each) { return each.IsSuccess(); }))
        return true;
    // A reenumeration that failed part-way leaves the controller shown as unreachable or without
    // its drives, though nothing was written: only a reading after the operation mends that.
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    Core::WriteLedger::RequireRefresh();
    return false;
}

void RefreshController(const Core::DevicePtr &changed, Core::OperationReturn &result)
{
    const Core::DevicePtr controller = Schema::FindController(changed);
    if (controller.get() == nullptr) {
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        return;
    }
    Rereads(controller, result);
}

bool EndsAtRefusedRead(const Core::WriteLedger::Scope &reads, Core::OperationReturn &result)
{
    if (reads.Refused().empty())
        return false;
    RefuseRead(reads.Refused().front(), reads.RefusingDevices().front(), result);
    return true;
}

} // namespace Operations
