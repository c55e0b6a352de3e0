/*
 * Strings 14 volume profile records together and adds one start date and time for all of them.
 */
#pragma once

#include "commands/payloads/Unaligned.h"
#include "commands/payloads/VolumeProfileData.h"

#include <cstddef>
#include <cstdint>

// Profile counters of 14 volumes with the start date and time.
struct _VOLUME_PROFILE_DATA_TOTAL {
    _VOLUME_PROFILE_DATA volumeProfileData[14];
    Payload::DWord dwStartDate;
    Payload::DWord dwStartTime;
};

// Record i begins at i * 1740, for example the third at 3480, and 14 * 1740 = 24360 is where the
// start date lies.
static_assert(sizeof(_VOLUME_PROFILE_DATA_TOTAL) == 24368);
static_assert(offsetof(_VOLUME_PROFILE_DATA_TOTAL, volumeProfileData) == 0);
static_assert(offsetof(_VOLUME_PROFILE_DATA_TOTAL, dwStartDate) == 24360);
static_assert(offsetof(_VOLUME_PROFILE_DATA_TOTAL, dwStartTime) == 24364);
