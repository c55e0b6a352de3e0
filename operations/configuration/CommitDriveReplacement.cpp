/*
 * Carries one drive replacement through the array's plan: takes it, puts the drives in, commits
 * and discards. The commit fills the result before the plan goes, so the result is all that
 * remains of it.
 */
#include "operations/configuration/CommitDriveReplacement.h"

#include "operations/configuration/VirtualArray.h"

#include "core/Device.h"

namespace Operations {

Core::OperationReturn CommitDriveReplacement(const Core::DevicePtr &array, const DriveMap &dataDrives,
                                             const DriveMap &spares, uint32_t alignment, uint64_t blocksPerDrive,
                                             bool heal)
{
    const VirtualArrayPtr plan = VirtualArray::Get(array);
    plan->ReplaceDrives(dataDrives, spares, alignment, blocksPerDrive);
    Core::OperationReturn result;
    plan->Commit(result, heal);
    VirtualArray::Discard(plan);
    return result;
}

} // namespace Operations
