#pragma once

#include "core/Device.h"
#include "foundation/Map.h"
#include "foundation/String.h"

// The lowest firmware revision from which each enclosure-processor product may be flashed or
// reset, keyed by the normalised 16-character product id; single-precision, as revisions are
// compared. Every user builds its own table.
using SEPMinimumRevisionTable = Common::map<Common::string, float>;

void buildSEPMinimumRevisionTable(SEPMinimumRevisionTable &table);

// Whether the processor's ATTR_NAME_FIRMWARE_REVISION (0 when absent) reaches the product's
// minimum, or the minimum is 0. A product the table lacks has no minimum to reach: false.
bool meetsSEPMinimumRevision(SEPMinimumRevisionTable &table, const Common::string &productId, const Core::Device &sep);
