#pragma once

// The values of the discovery switches that their readers compare with, declared once, here.

inline constexpr char ATTR_VALUE_MASK_TYPE_ENABLED[] = "ATTR_VALUE_MASK_TYPE_ENABLED";
inline constexpr char ATTR_VALUE_MASK_TYPE_DISABLED[] = "ATTR_VALUE_MASK_TYPE_DISABLED";
