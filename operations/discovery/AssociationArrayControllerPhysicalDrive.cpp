/*
 * Links a controller to unassigned drives by handing one predicate and the group root from
 * FindController to LinkBelow, while FilterControllerStatus, created anew on each pFilterImpl
 * call, decides whether the operation is offered.
 */
#include "operations/discovery/AssociationArrayControllerPhysicalDrive.h"

#include "operations/common/FilterControllerStatus.h"
#include "operations/discovery/UnassignedDrivePredicate.h"

#include "schema/FindController.h"

namespace Operations {

void AssociationArrayControllerPhysicalDrive::Link(const Core::DevicePtr &controller)
{
    ArrayControllerUnassignedDrivePredicate predicate;
    LinkBelow(controller, {&predicate}, Schema::FindController(controller));
}

Core::FilterPtr AssociationArrayControllerPhysicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new FilterControllerStatus());
}

} // namespace Operations
