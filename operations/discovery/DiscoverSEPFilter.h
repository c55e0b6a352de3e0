#pragma once

#include "core/Filter.h"

// Where enclosure processors are looked for: on a local array controller with the SAS features,
// and on a storage enclosure that storage-enclosure discovery gave a box index; any other device
// is left to the operation. Allocated from the static pool, as every filter is.
class DiscoverSEPFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
