/*
 * Decides whether a logical drive may be transformed, by running checks in a fixed order and
 * returning the first refusal. Controller-side filters run first; the array checks are reached
 * once those pass. The order decides which reason a client sees when several apply, so moving a
 * check changes the answer even where availability stays the same.
 */
#include "operations/configuration/TransformationFilters.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/FilterCacheStatus.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/FilterTransformationCapable.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/DeviceAssociation.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

bool anyErasing(Core::Device &array, const char *association)
{
    // An array without this association, such as one with no spares, has nothing erasing in it.
    const Core::DeviceAssociationPtr drives = array.GetAssociation(association);
    if (drives.get() == nullptr)
        return false;
    for (Core::DeviceList::iterator drive = drives->BeginDevices(); drive != drives->EndDevices(); ++drive)
        if ((*drive)->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS))
            return true;
    return false;
}

// The drive passed in is the logical drive itself; its own erase blocks the transformation just as
// an erase on a data drive or spare does.
bool isErasing(const Core::DevicePtr &drive, const Core::DevicePtr &array)
{
    return anyErasing(*array, ASSOCIATION_DATA_DRIVE) || anyErasing(*array, ASSOCIATION_SPARE_DRIVE) ||
           drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);
}

} // namespace

Core::FilterReturn transformationFilters(const Core::DevicePtr &device)
{
    Core::FilterReturn answer = FilterControllerStatus().Apply(device);
    // Each later filter replaces the answer only while it is still available, which keeps an
    // earlier refusal and its reason.
    if (answer.IsAvailable())
        answer = FilterTransformationCapable().Apply(device);
    if (answer.IsAvailable())
        answer = FilterCacheStatus().Apply(device);
    return answer;
}

Core::FilterReturn arrayTransformationFilters(const Core::DevicePtr &device)
{
    const Core::FilterReturn answer = transformationFilters(device);
    if (!answer.IsAvailable())
        return answer;
    const Core::DevicePtr array = arrayAbove(device);
    // The checks below dereference the array, so a logical drive with none above it is refused
    // here, under the array status reason.
    if (array.get() == nullptr)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
    if (CapabilityMask::IsLDAlignmentEnabled() &&
        array->HasAttributeValue(ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES,
                                 ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES);
    // Asked before the status, so an array that is erasing and also not OK is reported as erasing.
    if (isErasing(device, array))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_ERASING);
    if (!array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
    // An array whose own status is OK can still hold a failed logical drive, so the drives are
    // checked separately.
    if (hasLogicalDriveWithStatus(array, ATTR_VALUE_STATUS_FAILED))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
    return Core::FilterReturn();
}

} // namespace Operations
