#pragma once

#include "operations/discovery/DiscoverSEPFilter.h"

// Expanders are looked for where enclosure processors are: on a local array controller with the
// SAS features, and on a storage enclosure that storage-enclosure discovery gave a box index.
class DiscoverExpanderFilter : public DiscoverSEPFilter {};
