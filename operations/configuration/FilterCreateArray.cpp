/*
 * Decides whether a controller can take a new array by a chain of checks, where the first that
 * fails gives the reason. The mode and status filters come first, then the limits and the search
 * for a usable drive, both made on the tree below the controller found for the device.
 */
#include "operations/configuration/FilterCreateArray.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/discovery/FilterControllerStatusHBAMode.h"

#include "core/Vocabulary.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

namespace Operations {

namespace {

// A drive must be unassigned whatever its status. One in predictive failure still qualifies while
// predictive spare rebuild is not enabled; any other status but OK rules it out.
bool isCandidate(Core::Device &drive, bool predictiveSpareRebuild)
{
    if (!drive.HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED))
        return false;
    if (drive.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
        return true;
    // With predictive spare rebuild enabled, drives in predictive failure are not offered.
    return !predictiveSpareRebuild && drive.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
}

bool hasCandidateDrive(const Core::DevicePtr &controller)
{
    // The setting belongs to the controller, so it is read once here and applied to every drive
    // below.
    const bool predictive = controller->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                                 ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
        if (isCandidate(*drive, predictive))
            return true;
    }
    return false;
}

} // namespace

Core::FilterReturn FilterCreateArray::Evaluate(Core::DevicePtr device)
{
    // HBA mode is asked first, so its reason wins over a bad controller status.
    Core::FilterReturn answer = FilterControllerStatusHBAMode().Evaluate(device);
    if (!answer.IsAvailable())
        return answer;
    if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    answer = FilterControllerStatus().Evaluate(device);
    if (!answer.IsAvailable())
        return answer;
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    // Every array holds at least one logical drive once it is written, so the logical-drive limit
    // bounds the arrays too.
    const std::size_t limit = MaxLogicalDrives(controller);
    // Either count reaching the limit refuses: with a limit of 64, 10 arrays holding 64 logical
    // drives leave no room for an eleventh array. The refusal goes through UnreadInOffer because a
    // count or limit that discovery could not read must not pass for a real lack.
    if (DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY).size() >= limit ||
        DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_LOGICAL_DRIVE).size() >= limit)
        return UnreadInOffer(controller).Lack(ATTR_VALUE_UNAVAILABLE_REASON_MAX_ARRAY_COUNT_REACHED);
    if (!hasCandidateDrive(controller))
        return UnreadInOffer(controller)
            .Lack(ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE);
    // This is still the available answer of FilterControllerStatus, as the later checks return
    // refusals of their own.
    return answer;
}

} // namespace Operations
