#pragma once

#include "operations/flash/FlashProductInfo.h"

#include "core/OperationReturn.h"
#include "foundation/Map.h"
#include "foundation/String.h"

// The flash scheme of each enclosure-processor product, keyed by the normalised 16-character
// product id. Every user builds its own table for one operation or one filter evaluation; the
// table owns its entries, so nothing outlives it.
using SEPFlashTable = Common::map<Common::string, FlashProductInfo>;

// Inserts every flashable product (an existing key gets its row's values again).
void buildSEPFlashTable(SEPFlashTable &table);

// Whether the processors of the product are reset after a flash whose outcome the result holds:
// only products activated by a reset are; after a success always; after a failure only when the
// product is reset after the device flash error and every failure reported was that error. False
// for a product the table lacks.
bool isSEPResetAllowed(SEPFlashTable &table, const Common::string &productId, const Core::OperationReturn &result);
