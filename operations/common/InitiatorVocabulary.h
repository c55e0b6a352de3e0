#pragma once

#include "operations/common/Vocabulary.h"

// The names and values that initiator discovery publishes on storage systems and initiators,
// declared once, here.

inline constexpr char ATTR_NAME_KVZ_STATE[] = "ATTR_NAME_KVZ_STATE";
inline constexpr char ATTR_VALUE_KVZ_STATE_ENABLED[] = "ATTR_VALUE_KVZ_STATE_ENABLED";
inline constexpr char ATTR_VALUE_KVZ_STATE_DISABLED[] = "ATTR_VALUE_KVZ_STATE_DISABLED";
inline constexpr char ATTR_NAME_CONNECTION_NAME[] = "ATTR_NAME_CONNECTION_NAME";
inline constexpr char ATTR_VALUE_STATUS_ONLINE[] = "ATTR_VALUE_STATUS_ONLINE";
inline constexpr char ATTR_VALUE_STATUS_OFFLINE[] = "ATTR_VALUE_STATUS_OFFLINE";
// The host mode of an initiator whose host attributes name no mode the controller reports.
inline constexpr char ATTR_VALUE_HOST_MODE_DEFAULT[] = "Default";
