/*
 * Text constants that each hold their own name, ready to be given as the reason why a setting is
 * unavailable.
 */
#pragma once

#include "operations/common/StorageVocabulary.h"

// Why the redundant-controller settings are not offered.

inline constexpr char ATTR_VALUE_UNAVAILABLE_REASON_DISABLE_OTHER_NOT_SUPPORTED[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_DISABLE_OTHER_NOT_SUPPORTED";
inline constexpr char ATTR_VALUE_UNAVAILABLE_REASON_NOT_ACTIVE_OR_PRIMARY_ARRAY_CONTROLLER[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_NOT_ACTIVE_OR_PRIMARY_ARRAY_CONTROLLER";
