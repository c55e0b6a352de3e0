#pragma once

// The argument that asks automatic configuration for spares, and its values.

inline constexpr char ATTR_NAME_ASSIGN_SPARE[] = "ATTR_NAME_ASSIGN_SPARE";
inline constexpr char ATTR_VALUE_ASSIGN_SPARE_TRUE[] = "ATTR_VALUE_ASSIGN_SPARE_TRUE";
inline constexpr char ATTR_VALUE_ASSIGN_SPARE_FALSE[] = "ATTR_VALUE_ASSIGN_SPARE_FALSE";
