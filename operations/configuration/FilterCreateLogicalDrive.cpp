#include "operations/configuration/FilterCreateLogicalDrive.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/discovery/FilterControllerStatusHBAMode.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <limits>
#include <optional>

namespace Operations {

namespace {

constexpr uint64_t kNarrowOffsetLimit = 0xFFFFFFFFull;
constexpr uint64_t kSmallestNewDrive = 32130;
constexpr unsigned short kOlderControllerStripe = 16;
constexpr unsigned char kSectorsPerTrack = 63;

bool takesDrivesOver2TiB(const Core::DevicePtr &controller)
{
    return controller.get() != nullptr &&
           controller->HasPrivateAttributeValue(ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                                                ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
}

bool isReadAndInOrder(Core::Device &array)
{
    return array.HasAttribute(ATTR_NAME_NEXT_DATA_OFFSET) && array.HasAttribute(ATTR_NAME_FREE_BLOCKS) &&
           array.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
}

// The largest logical drive that the free space takes, on whole stripes of every data drive; none
// when the controller refuses the read of its largest stripe.
std::optional<uint64_t> creatableBlocks(Schema::Array &array)
{
    uint64_t free = Common::parseUInt64(array.GetAttribute(ATTR_NAME_FREE_BLOCKS));
    if (CapabilityMask::IsLDAlignmentEnabled()) {
        const uint64_t kept = Common::parseUInt64(array.GetAttribute(ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT));
        free = kept >= free ? 0 : free - kept;
    }
    const std::optional<unsigned short> stripe = Schema::LogicalDrive::GetMaxStripeSize(array, kOlderControllerStripe);
    if (!stripe)
        return std::nullopt;
    const auto drives = static_cast<unsigned short>(array.GetDataDrives().Count());
    uint64_t size = 0;
    Schema::LogicalDrive::ComputeSize(true, true, free, kSectorsPerTrack, *stripe, drives, drives, size, false);
    return size;
}

} // namespace

Core::FilterReturn FilterCreateLogicalDrive::Evaluate(Core::DevicePtr device)
{
    const Core::DevicePtr controller = Schema::FindController(device);
    Core::FilterReturn answer = FilterControllerStatus().Evaluate(controller);
    if (answer.IsAvailable())
        answer = FilterControllerStatusHBAMode().Evaluate(controller);
    if (!answer.IsAvailable())
        return answer;
    auto *array = dynamic_cast<Schema::Array *>(device.get());
    if (array == nullptr || !isReadAndInOrder(*array))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
    // A count, a limit or room that discovery could not read is not taken for none: the answer
    // names the read.
    const UnreadInOffer unread(device);
    if (!growsExistingDrive_ &&
        DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_LOGICAL_DRIVE).size() >= MaxLogicalDrives(controller))
        return unread.Lack(ATTR_VALUE_UNAVAILABLE_REASON_MAX_LOGICAL_DRIVE_COUNT_REACHED);
    const uint64_t offsetLimit = takesDrivesOver2TiB(FirstArrayControllerBelow(controller))
                                     ? std::numeric_limits<uint64_t>::max()
                                     : kNarrowOffsetLimit;
    if (Common::parseUInt64(array->GetAttribute(ATTR_NAME_NEXT_DATA_OFFSET)) > offsetLimit)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_MAX_CREATEABLE_OFFSET_REACHED);
    // Room the controller refused to tell here is not taken for none either, and the create stays
    // offered: its offer names the read. Automatic configuration and configure unused space fill
    // the arrays that offer a create, and would pass over this one without a word.
    const std::optional<uint64_t> creatable = creatableBlocks(*array);
    if (creatable && *creatable < kSmallestNewDrive)
        return unread.Lack(ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE);
    return answer;
}

} // namespace Operations
