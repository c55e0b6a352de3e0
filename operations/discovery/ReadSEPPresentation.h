#pragma once

#include "operations/discovery/SEPMarketingNames.h"
#include "operations/discovery/MarketingNamePresentation.h"
#include "operations/common/OperationVocabulary.h"

#include "schema/SEP.h"

namespace Operations {

// The display name of an enclosure processor.
class ReadSEPPresentation
    : public MarketingNamePresentation<OPERATION_READ_SEP_PRESENTATION, sepMarketingName, Schema::SEP> {};

} // namespace Operations
