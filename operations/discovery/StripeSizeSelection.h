#pragma once

#include "foundation/String.h"

#include <array>

namespace Operations {

// The levels whose default stripe size the selection sets; a triple-mirror level shares its
// two-way twin's.
enum class StripeDefault { Raid0, Raid1, Raid10, Raid5, Raid6, Raid50, Raid60 };

// What a controller's code name or firmware family chooses for its RAID capability: the default
// stripe size of each level as text, whether the fixed lists of the parity and dual-parity levels
// reach 512, and whether the mirrored levels may reach 2048 when computed.
struct StripeSelection {
    std::array<const char *, 7> defaults{"256", "256", "256", "32", "32", "32", "32"};
    bool wideParity = false;
    bool wideDualParity = false;
    bool largeMirrorMaximum = false;

    Common::string defaultText(StripeDefault level) const { return defaults[static_cast<int>(level)]; }
};

// The first row of the selection table that the name or the family matches, applied to the
// initial values; names of the first rows win over any family.
StripeSelection selectStripeSizes(const Common::string &controllerName, const Common::string &firmwareFamily);

} // namespace Operations
