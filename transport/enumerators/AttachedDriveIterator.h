#pragma once

#include "foundation/Map.h"
#include "transport/enumerators/OstrelHandleIterator.h"

#include <cstdint>

// The drives that a controller outside the family presents (class 0x800D below its handle), each
// with its enumeration index and the attachment protocol of its record (1 SAS, 2 or 3 SATA). A
// drive whose record cannot be read is left out.
class AttachedDriveIterator : public OstrelHandleIterator {
public:
    struct Drive {
        uint32_t index = 0;
        uint8_t protocol = 0;
    };

    explicit AttachedDriveIterator(void *controller);

    // Zeroed for a handle that was not kept.
    Drive getInfo(void *handle) const { return keptRecord(drives_, handle); }

private:
    void visit(uint32_t index, void *drive);

    Common::map<void *, Drive> drives_;
};
