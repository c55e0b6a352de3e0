#pragma once

#include "foundation/String.h"

// Look-ups into the product rows' quirks.

// The two enclosure products: paused 2,000 ms before their reset, flashed in batches of 8 unless
// told otherwise, and the only ones whose flash offers the reset and hot-plug choices.
bool isSEPEnclosureProduct(const Common::string &productId);

// The blade switches and the pass-through module, flashed by rising device number where the
// other sorted products go from the highest box down.
bool isSEPBladeProduct(const Common::string &productId);
