#pragma once

#include "transport/enumerators/DriveNumberIterator.h"

// The tape drives of a controller with their drive numbers.
class TapeDriveIterator : public DriveNumberIterator {
public:
    explicit TapeDriveIterator(void *controller);
};
