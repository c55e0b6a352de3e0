/*
 * Closes the free space between an array's logical drives by removing the gaps in the array's plan
 * and committing it. The filter reads from the array's status whether there are gaps to close, and
 * Visit relies on that without testing again.
 */
#include "operations/configuration/WriteRemoveArrayGaps.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/configuration/ArrayResizeContext.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/Vocabulary.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"

namespace Operations {
namespace {

class WriteRemoveGapsFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer = arrayLayoutFilters(device);
        if (!answer.IsAvailable())
            return answer;
        const bool gaps = device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS);
        // An array with gaps shows them as its status in place of OK, so only a status that is
        // neither is refused here. Past this line, no gaps means the status is OK and there is
        // nothing to do.
        if (!gaps && !device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        if (!gaps)
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_NO_GAPS);
        // Reached only by arrays that do have gaps, so a failed logical drive is not reported for
        // an array with nothing to close.
        if (hasLogicalDriveWithStatus(device, ATTR_VALUE_STATUS_FAILED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
        return answer;
    }
};

} // namespace

WriteRemoveArrayGaps::WriteRemoveArrayGaps() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteRemoveArrayGaps::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // The step is handed over as a function on the plan, and commitChange reports into the result,
    // which otherwise stays a success.
    commitChange(
        array.GetSharedThis(), [](VirtualArray &plan) { plan.RemoveGaps(); }, result);
    return result;
}

Common::string WriteRemoveArrayGaps::GetName()
{
    return OPERATION_WRITE_REMOVE_ARRAY_GAPS;
}

int WriteRemoveArrayGaps::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteRemoveArrayGaps::pFilterImpl() const
{
    return Core::FilterPtr(new WriteRemoveGapsFilter());
}

} // namespace Operations
