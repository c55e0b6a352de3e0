#pragma once

#include "core/Device.h"
#include "foundation/String.h"

#include <vector>

namespace Operations {

// How the controller pairs the data drives of a mirrored array, as MIRROR DRIVE PAIR INFO (0x5D)
// reports it for each of the array's logical drives: one choice per two-way pair (take one drive)
// or per three-way set (take some of its three drives), in the order the first logical drive's
// drives are met. It matches only when every logical drive reports the same pairs or sets and at
// least one choice names its drives; otherwise it has no choices.
struct MirrorLayout {
    struct Choice {
        std::vector<Common::string> ids; // the drives' unique ids, ascending drive numbers
        bool multiple = false;           // a three-way set
    };
    bool matches = false;
    std::vector<Choice> choices;

    // Sends one 0x5D per logical drive at or below the array, through the logical drive itself.
    // The first drive's level decides the kind: three-way for RAID 1JMV or 10JMV. A failed
    // command, an entry past the reply's 256 (a drive numbered 256 or more) or a set of other
    // than three drives counts as no match.
    static MirrorLayout Read(const Core::DevicePtr &array);
    // Whether the chosen ids take part of every choice as it allows: one drive of each pair,
    // one or two of each set, and nothing else.
    bool Allows(const std::vector<Common::string> &chosen) const;
};

} // namespace Operations
