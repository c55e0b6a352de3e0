#pragma once

#include "transport/enumerators/LogicalDriveIterator.h"

// The logical drives that the controller reaches elsewhere (remote flag set).
class RemoteLogicalDriveIterator : public LogicalDriveIterator {
public:
    explicit RemoteLogicalDriveIterator(void *controller);

protected:
    bool accept(const OSTREL_LOGICAL_DRIVE_INFO &record) const override { return record.remote != 0; }
};
