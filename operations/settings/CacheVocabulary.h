#pragma once

// The names of the cache settings: the flush order and why it is not offered.

#include "operations/settings/RedundancyVocabulary.h"

inline constexpr char ATTR_NAME_CACHE_FLAG[] = "ATTR_NAME_CACHE_FLAG";
inline constexpr char ATTR_VALUE_CACHE_FLAG_DISABLE[] = "ATTR_VALUE_CACHE_FLAG_DISABLE";
inline constexpr char ATTR_VALUE_CACHE_FLAG_FLUSH[] = "ATTR_VALUE_CACHE_FLAG_FLUSH";
inline constexpr char ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT";

// The cache split of the controller parameters: a read percentage with the step the controller
// takes it in, and why a split cache refuses it.
inline constexpr char ATTR_NAME_CACHE_RATIO_READ_PERCENT[] = "ATTR_NAME_CACHE_RATIO_READ_PERCENT";
inline constexpr char ATTR_NAME_CACHE_RATIO_INCREMENT[] = "ATTR_NAME_CACHE_RATIO_INCREMENT";
inline constexpr char ATTR_VALUE_OPERATION_FAILURE_REASON_HAS_SPLIT_CACHE[] =
    "ATTR_VALUE_OPERATION_FAILURE_REASON_HAS_SPLIT_CACHE";
