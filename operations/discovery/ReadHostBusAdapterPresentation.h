#pragma once

#include "operations/discovery/HostBusAdapterMarketingNames.h"
#include "operations/discovery/MarketingNamePresentation.h"
#include "operations/common/OperationVocabulary.h"

#include "schema/HostBusAdapter.h"
#include "schema/NonPellisArrayController.h"

namespace Operations {

// The display name of a host bus adapter, and of a controller outside the Pellis Array family by
// the same rule.
class ReadHostBusAdapterPresentation
    : public MarketingNamePresentation<OPERATION_READ_HOST_BUS_ADAPTER_PRESENTATION, getHostBusAdapterMarketingName,
                                       Schema::HostBusAdapter, Schema::NonPellisArrayController> {};

} // namespace Operations
