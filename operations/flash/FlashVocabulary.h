#pragma once

// The names and values of the firmware flash operations, declared once, here.

inline constexpr char ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR[] = "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR";
