#pragma once

#include "operations/discovery/ControllerMarketingNames.h"
#include "operations/discovery/MarketingNamePresentation.h"
#include "operations/common/OperationVocabulary.h"

#include "schema/ArrayController.h"

namespace Operations {

// The display name of an array controller.
class ReadArrayControllerPresentation
    : public MarketingNamePresentation<OPERATION_READ_ARRAY_CONTROLLER_PRESENTATION, getControllerMarketingName,
                                       Schema::ArrayController> {};

} // namespace Operations
