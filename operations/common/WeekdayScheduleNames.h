#pragma once

#include "operations/common/ControllerVocabulary.h"

// The attribute and argument names of the surface analysis's weekly idle schedule, Sunday first
// (index 0 Sunday to 6 Saturday), as the controller keeps the weekdays.
namespace Operations {

inline constexpr const char *scheduleStartNames[7] = {
    ATTR_NAME_SUNDAY_SCHEDULE_START,    ATTR_NAME_MONDAY_SCHEDULE_START,   ATTR_NAME_TUESDAY_SCHEDULE_START,
    ATTR_NAME_WEDNESDAY_SCHEDULE_START, ATTR_NAME_THURSDAY_SCHEDULE_START, ATTR_NAME_FRIDAY_SCHEDULE_START,
    ATTR_NAME_SATURDAY_SCHEDULE_START,
};
inline constexpr const char *scheduleDurationNames[7] = {
    ATTR_NAME_SUNDAY_SCHEDULE_DURATION,    ATTR_NAME_MONDAY_SCHEDULE_DURATION,   ATTR_NAME_TUESDAY_SCHEDULE_DURATION,
    ATTR_NAME_WEDNESDAY_SCHEDULE_DURATION, ATTR_NAME_THURSDAY_SCHEDULE_DURATION, ATTR_NAME_FRIDAY_SCHEDULE_DURATION,
    ATTR_NAME_SATURDAY_SCHEDULE_DURATION,
};

} // namespace Operations
