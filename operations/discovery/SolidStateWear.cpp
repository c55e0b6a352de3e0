/*
 * Derives a solid-state drive's wear attributes from its hours and endurance used, and writes them
 * to the device. PublishIdentifiedWear decodes the identify reply and passes hours and percentage
 * to PublishWearEstimate, which can also be called directly with figures from elsewhere.
 */
#include "operations/discovery/SolidStateWear.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"

#include "foundation/NumberText.h"

#include <algorithm>

namespace Operations {

namespace {

constexpr uint16_t kWearOutTrip = 0x200;
constexpr uint16_t kExtendedInformation = 0x400;
constexpr uint16_t kLogFull = 0x8000;
constexpr uint16_t kEnduranceMask = 0x7FFF;
constexpr double kWarningDays = 56.0;

const char *utilizationWarning(double utilization)
{
    // The limits are inclusive upwards: 94.9 gives no warning, 95.0 the 5 percent one and 98.0 the
    // 2 percent one.
    if (utilization < 95.0)
        return ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE;
    if (utilization < 98.0)
        return ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT;
    return ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT;
}

} // namespace

void PublishWearEstimate(Core::Device &drive, uint64_t powerOnHours, double utilization)
{
    AttributeWriter writer(drive);
    writer.number(ATTR_NAME_EXINFO_POWER_ON_HOURS, powerOnHours);
    writer.text(ATTR_NAME_EXINFO_SSD_UTILIZATION, Common::toString(utilization));
    // Zero use would divide by zero below, and zero hours would give zero days left and a false
    // warning. The negated comparison also stops a NaN.
    if (!(utilization > 0.0) || powerOnHours == 0)
        return;
    // Without the clamp, 120 percent used would make the remaining days negative; with it they are
    // 0.
    const double used = std::min(utilization, 100.0);
    // The days left at the wear rate so far, (100 - used) / (used / hours * 24), with one division
    // last: dividing by the rate first gives 124.99999 days for a quarter used in 1000 hours.
    const double remaining = (100.0 - used) * static_cast<double>(powerOnHours) / (used * 24.0);
    writer.number(ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT,
                  static_cast<uint32_t>(static_cast<int64_t>(remaining)));
    // Compares the untruncated value, so 56.5 days is published as 56 without raising this
    // warning.
    writer.text(ATTR_NAME_EXINFO_HAS_56DAY_WARNING, remaining <= kWarningDays
                                                        ? ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE
                                                        : ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE);
    writer.text(ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, utilizationWarning(used));
}

void PublishIdentifiedWear(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply)
{
    AttributeWriter writer(drive);
    const uint16_t flags = reply.wExtraDeviceFlags;
    const bool supported = (flags & kExtendedInformation) != 0;
    writer.text(ATTR_NAME_EXINFO_SUPPORTED,
                supported ? ATTR_VALUE_EXINFO_SUPPORTED_TRUE : ATTR_VALUE_EXINFO_SUPPORTED_FALSE);
    if (!supported)
        return;
    const uint16_t endurance = reply.wPercentEnduranceUsed;
    // The low 15 bits count hundredths of a percent and the top bit is the log-full flag: 0x89C4
    // masks to 2500, which is 25.0 percent, with the log full.
    PublishWearEstimate(drive, reply.wPowerOnHours, (endurance & kEnduranceMask) / 100.0);
    writer.text(ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT, (flags & kWearOutTrip) != 0
                                                                 ? ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE
                                                                 : ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE);
    writer.text(ATTR_NAME_EXINFO_LOG_FULL,
                (endurance & kLogFull) != 0 ? ATTR_VALUE_EXINFO_LOG_FULL_TRUE : ATTR_VALUE_EXINFO_LOG_FULL_FALSE);
}

} // namespace Operations
