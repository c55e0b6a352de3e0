#pragma once

#include <cstdint>

// The facets that turn a request's direction into the library's transfer-direction code; each
// has its own column of the mapping.
enum class FacetKind { Bmic, Scsi, PassThrough, Ostrel };

// The library's code for a request direction as the given facet sends it: 1 moves data from the
// device, 2 to the device, 3 none; 0x51 and 0x52 are the two special SCSI kinds. Directions the
// table does not know move no data.
uint32_t libraryDirection(FacetKind facet, uint32_t requestDirection);
