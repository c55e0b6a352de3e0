#pragma once

#include "transport/enumerators/LogicalDriveIterator.h"

// The controller's own logical drives (remote flag clear).
class LocalLogicalDriveIterator : public LogicalDriveIterator {
public:
    explicit LocalLogicalDriveIterator(void *controller);

protected:
    bool accept(const OSTREL_LOGICAL_DRIVE_INFO &record) const override { return record.remote == 0; }
};
