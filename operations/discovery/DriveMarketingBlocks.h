#pragma once

#include "foundation/String.h"

namespace Operations {

// A drive's nominal capacity, as sold in decimal units, counted in 512-byte blocks of binary
// units, as decimal text; from the text of its block count (ATTR_NAME_TOTAL_BLOCKS). A count
// listed in the table of known drives gives its row, exactly as the row stands. Any other is
// computed: the size in bytes is read in the largest power of 1000 below which it stays under
// 1000, cut (not rounded) to one decimal after "%f" has rounded it to six, taken as that many
// units of the same power of 1024, counted in blocks and raised to the next multiple of 10 (a
// multiple of 10 gains 10). A text that is not a number reads as 0 and gives "10". A count
// that is negative, not finite or too large for 64 bits has no marketing size: the empty text.
Common::string marketingBlocksOf(const Common::string &totalBlocks);

} // namespace Operations
