#pragma once

// The names and values of the firmware flash operations, declared once, here.

inline constexpr char ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR[] = "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR";

inline constexpr char OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE[] = "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE";
inline constexpr char ATTR_NAME_BACKGROUND_ACTIVITY_STATE[] = "ATTR_NAME_BACKGROUND_ACTIVITY_STATE";
inline constexpr char ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE[] = "ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE";
inline constexpr char ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE[] = "ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE";
inline constexpr char ATTR_NAME_DISABLE_HOTPLUG_EVENTS[] = "ATTR_NAME_DISABLE_HOTPLUG_EVENTS";
inline constexpr char ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE[] = "ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE";
inline constexpr char ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE[] = "ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE";

// Failure information of a processor flash: the download's sense INFORMATION field in the low
// bits, bit 31 when the processor was not found again after its reset. Unsigned decimal text.
inline constexpr char ATTR_NAME_ADDITIONAL_STATUS[] = "ATTR_NAME_ADDITIONAL_STATUS";
