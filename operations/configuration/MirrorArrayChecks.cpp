/*
 * Answers questions about mirrored arrays from the device tree: whether an array passes the common
 * checks, which kind of mirror a logical drive is, and which device has a given unique id.
 */
#include "operations/configuration/MirrorArrayChecks.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/FilterSplitMirrorSupported.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

namespace Operations {

Core::FilterReturn EvaluateMirrorArrayBasics(const Core::DevicePtr &array)
{
    // The order decides which reason is reported: the first filter that refuses ends the check,
    // and its answer is passed on unchanged, with the reason it carries.
    for (Core::FilterPtr filter :
         {Core::FilterPtr(new FilterControllerStatus()), Core::FilterPtr(new FilterSplitMirrorSupported())}) {
        const Core::FilterReturn answer = filter->Evaluate(array);
        if (!answer.IsAvailable())
            return answer;
    }
    // Reached only when both filters agree. Any status but these two refuses the array.
    if (!array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK) &&
        !array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
    return Core::FilterReturn();
}

bool IsTwoWayMirror(const Core::DevicePtr &drive)
{
    return drive->HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_1) ||
           drive->HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_10);
}

bool IsThreeWayMirror(const Core::DevicePtr &drive)
{
    return drive->HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_1JMV) ||
           drive->HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_10JMV);
}

Core::DevicePtr DeviceWithUniqueId(const Core::DevicePtr &controller, const Common::string &id)
{
    // A null controller is handed back as the null answer, before a finder is built on it.
    if (controller.get() == nullptr)
        return controller;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, id));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

} // namespace Operations
