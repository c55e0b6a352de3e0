#pragma once

#include "operations/common/ControllerVocabulary.h"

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

// A processor whose flash worker's thread could not start: nothing was sent to it. The system's
// reason goes with it as text ("cannot start a thread: Resource temporarily unavailable").
inline constexpr char ATTR_VALUE_OPERATION_FAILURE_REASON_THREAD_NOT_STARTED[] =
    "ATTR_VALUE_OPERATION_FAILURE_REASON_THREAD_NOT_STARTED";
inline constexpr char ATTR_NAME_SYSTEM_ERROR[] = "ATTR_NAME_SYSTEM_ERROR";

inline constexpr char OPERATION_WRITE_FLASH_SEP_FIRMWARE[] = "OPERATION_WRITE_FLASH_SEP_FIRMWARE";
inline constexpr char OPERATION_WRITE_RESET_SEP[] = "OPERATION_WRITE_RESET_SEP";

// The image travels by address in this process: the decimal address of its first byte and its
// length in bytes.
inline constexpr char ATTR_NAME_BUFFER_ADDRESS[] = "ATTR_NAME_BUFFER_ADDRESS";
inline constexpr char ATTR_NAME_BUFFER_SIZE[] = "ATTR_NAME_BUFFER_SIZE";
inline constexpr char ATTR_NAME_FIRMWARE_FILE_NAME[] = "ATTR_NAME_FIRMWARE_FILE_NAME";
inline constexpr char ATTR_NAME_RESET_SEP[] = "ATTR_NAME_RESET_SEP";
inline constexpr char ATTR_VALUE_RESET_SEP_TRUE[] = "ATTR_VALUE_RESET_SEP_TRUE";
inline constexpr char ATTR_VALUE_RESET_SEP_FALSE[] = "ATTR_VALUE_RESET_SEP_FALSE";
inline constexpr char ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE[] = "ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE";
inline constexpr char ATTR_NAME_FLASH_TYPE[] = "ATTR_NAME_FLASH_TYPE";
inline constexpr char ATTR_VALUE_FLASH_TYPE_SERIAL[] = "ATTR_VALUE_FLASH_TYPE_SERIAL";
inline constexpr char ATTR_VALUE_FLASH_TYPE_PARALLEL[] = "ATTR_VALUE_FLASH_TYPE_PARALLEL";
// Seconds to wait after the reset of several processors in place of their product's wait.
inline constexpr char ATTR_NAME_RESCAN_DELAY[] = "ATTR_NAME_RESCAN_DELAY";
// The product id that selects no product: a selection by unique id.
inline constexpr char SEP_PRODUCT_UNKNOWN[] = "UNKNOWN";

inline constexpr char ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_ARGUMENT_COMBINATION[] =
    "ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_ARGUMENT_COMBINATION";

inline constexpr char ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE";
inline constexpr char ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION";
inline constexpr char ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET";
