/*
 * Offers the realignment of an array's logical drives and carries it out. The filter decides from
 * the array's state whether the operation is available, and Visit then runs AlignLogicalDrives on
 * the array's plan through commitChange. The new layout itself is worked out by the plan, not
 * here.
 */
#include "operations/configuration/WriteAlignLogicalDrives.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/configuration/ArrayResizeContext.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"

#include <cstdint>

namespace Operations {
namespace {

// The tests run in order and the first refusal is the one reported, so their order decides which
// reason is seen when several apply.
class WriteAlignLogicalDrivesFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (!CapabilityMask::IsLDAlignmentEnabled())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        // This answer is kept: it is returned unchanged when every later test passes.
        Core::FilterReturn answer = arrayLayoutFilters(device);
        if (!answer.IsAvailable())
            return answer;
        if (!device->HasAttributeValue(ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES,
                                       ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NO_UNALIGNED_LOGICAL_DRIVES);
        // Both block counts must be present before they are compared below. If either is missing,
        // the operation is unavailable and no reason is set here.
        if (!device->HasAttribute(ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT) ||
            !device->HasAttribute(ATTR_NAME_FREE_BLOCKS)) {
            answer.SetAvailable(false);
            return answer;
        }
        // Needing exactly the free space is allowed: 2,048 blocks needed with 2,048 free passes,
        // 2,049 does not.
        if (signedBlocks(*device, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT) > signedBlocks(*device, ATTR_NAME_FREE_BLOCKS))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NO_ENOUGH_SPACE_FOR_ALIGNMENT);
        if (!device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        // Looks at the logical drives themselves, in addition to the array's own status tested
        // just before.
        if (hasLogicalDriveWithStatus(device, ATTR_VALUE_STATUS_FAILED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
        return answer;
    }
};

} // namespace

WriteAlignLogicalDrives::WriteAlignLogicalDrives() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteAlignLogicalDrives::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // The result starts as success and is handed to commitChange along with the edit, so a refusal
    // by the commit reaches the caller through it.
    commitChange(
        array.GetSharedThis(), [](VirtualArray &plan) { plan.AlignLogicalDrives(); }, result);
    return result;
}

Common::string WriteAlignLogicalDrives::GetName()
{
    return OPERATION_WRITE_ALIGN_LOGICAL_DRIVES;
}

int WriteAlignLogicalDrives::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteAlignLogicalDrives::pFilterImpl() const
{
    // The filter has no members, so a new one for each call carries nothing over from an earlier
    // evaluation.
    return Core::FilterPtr(new WriteAlignLogicalDrivesFilter());
}

} // namespace Operations
