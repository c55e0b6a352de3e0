/*
 * Links a storage system to its unassigned drives through one predicate and the root that
 * FindController returns, with FilterControllerStatus deciding whether the operation is offered.
 */
#include "operations/discovery/AssociationStorageSystemPhysicalDrive.h"

#include "operations/common/FilterControllerStatus.h"
#include "operations/discovery/UnassignedDrivePredicate.h"

#include "schema/FindController.h"

namespace Operations {

void AssociationStorageSystemPhysicalDrive::Link(const Core::DevicePtr &system)
{
    StorageSystemUnassignedDrivePredicate predicate;
    LinkBelow(system, {&predicate}, Schema::FindController(system));
}

Core::FilterPtr AssociationStorageSystemPhysicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new FilterControllerStatus());
}

} // namespace Operations
