#pragma once

#include <cstdint>

// The component's string resources, as the system's resource loader reads them from the library:
// the text of the id copied into the buffer, cut to its length and terminated. Answers the
// characters copied; 0 with an empty buffer for an id that the table lacks.
enum StringResourceId : std::uint32_t {
    IDS_OPTIONS_REJECTED = 103,
    IDS_NO_DEVICE_TO_UPDATE = 106,
    IDS_NOT_USABLE = 107,
    IDS_DISCOVERY_INCOMPLETE = 108,
    IDS_FLASH_STILL_RUNNING = 109,
    IDS_PROCESSOR_VERSION_UNREAD = 110,
};

int loadString(std::uint32_t id, char16_t *buffer, int length);
