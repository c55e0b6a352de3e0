#pragma once

// The names of the cache settings: the flush order and why it is not offered.

#include "operations/settings/RedundancyVocabulary.h"

inline constexpr char ATTR_NAME_CACHE_FLAG[] = "ATTR_NAME_CACHE_FLAG";
inline constexpr char ATTR_VALUE_CACHE_FLAG_DISABLE[] = "ATTR_VALUE_CACHE_FLAG_DISABLE";
inline constexpr char ATTR_VALUE_CACHE_FLAG_FLUSH[] = "ATTR_VALUE_CACHE_FLAG_FLUSH";
inline constexpr char ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT";
