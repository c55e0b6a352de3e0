#pragma once

#include "operations/discovery/ControllerMarketingNames.h"
#include "operations/discovery/MarketingNamePresentation.h"
#include "operations/common/OperationVocabulary.h"

#include "schema/FailedArrayController.h"

namespace Operations {

// The display name of a failed array controller, by the rule and table of working ones.
class ReadFailedArrayControllerPresentation
    : public MarketingNamePresentation<OPERATION_READ_FAILED_ARRAY_CONTROLLER_PRESENTATION, getControllerMarketingName,
                                       Schema::FailedArrayController> {};

} // namespace Operations
