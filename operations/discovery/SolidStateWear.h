#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Device.h"

#include <cstdint>

namespace Operations {

// The wear estimate of a solid-state drive from its power-on hours and the share of its rated
// endurance used (percent, unclamped): publishes the hours and the share, and, when both are above
// 0, the days left at the wear rate so far (the share clamped to 100) with the 56-day and the
// utilization warnings. Attributes it does not publish keep their earlier values.
void PublishWearEstimate(Core::Device &drive, uint64_t powerOnHours, double utilization);

// The wear step of the physical-drive read, for an SSD whose controller reports the gas gauge:
// whether extended information is supported and, when it is, the estimate from the identify
// reply's hours and endurance field, the wear-out trip and whether the wear log is full.
void PublishIdentifiedWear(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply);

} // namespace Operations
