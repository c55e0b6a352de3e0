/*
 * Decides whether an array's logical drives can be transferred by running checks in a fixed order
 * and answering with the first refusal. The order decides which reason a user sees when several
 * apply: an array with a bad status on a controller without the support reports the status. The
 * operation's own capability is consulted only once all the other checks have passed.
 */
#include "operations/configuration/ArrayTransferFilter.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/UnreadInOffer.h"

#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

bool hasTransferStatus(const Core::DevicePtr &array)
{
    // Spares that are too small do not stand in the way of moving the data, so that status passes
    // beside OK.
    return array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK) ||
           array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL);
}

bool supportsTransfer(const Core::DevicePtr &array)
{
    // A null controller from either search counts as no support.
    const Core::DevicePtr controller = FirstArrayControllerBelow(Schema::FindController(array));
    return controller.get() != nullptr &&
           controller->HasPrivateAttributeValue(ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE);
}

} // namespace

Core::FilterReturn ArrayTransferFilter::Evaluate(Core::DevicePtr array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    if (schemaArray == nullptr || schemaArray->GetLogicalDrives().Count() == 0)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
    const Core::FilterReturn answer = transformationFilters(array);
    if (!answer.IsAvailable())
        return answer;
    if (!hasTransferStatus(array))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
    if (!supportsTransfer(array))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UFQ_NOT_SUPPORTED);
    if (hasLogicalDriveWithStatus(array, ATTR_VALUE_STATUS_FAILED))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
    // The operation is dereferenced without a test, so it must outlive this filter.
    return UnreadInOffer::AnswerOf(*operation_->GetCapability(array));
}

} // namespace Operations
