#pragma once

#include "transport/enumerators/DriveNumberIterator.h"

// The physical drives of a controller with their drive numbers.
class PhysicalDriveIterator : public DriveNumberIterator {
public:
    explicit PhysicalDriveIterator(void *controller);
};
