#pragma once

#include "foundation/Map.h"
#include "transport/enumerators/OstrelHandleIterator.h"

#include <cstdint>

// The drives of one class under a controller, each with its 32-bit library drive number.
class DriveNumberIterator : public OstrelHandleIterator {
public:
    // 0 for a handle that was not kept.
    uint32_t getInfo(void *handle) const { return keptRecord(numbers_, handle); }

protected:
    DriveNumberIterator(void *controller, uint32_t driveClass);

private:
    void visit(void *drive);

    Common::map<void *, uint32_t> numbers_;
};
