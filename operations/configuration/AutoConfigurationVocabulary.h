#pragma once

// The argument that asks automatic configuration for spares, and its values.

inline constexpr char ATTR_NAME_ASSIGN_SPARE[] = "ATTR_NAME_ASSIGN_SPARE";
inline constexpr char ATTR_VALUE_ASSIGN_SPARE_TRUE[] = "ATTR_VALUE_ASSIGN_SPARE_TRUE";
inline constexpr char ATTR_VALUE_ASSIGN_SPARE_FALSE[] = "ATTR_VALUE_ASSIGN_SPARE_FALSE";

// The read that ended an automatic configuration, refused by the controller: the request and its
// status, as "BMIC 0x15 index 3: command status 4".
inline constexpr char ATTR_NAME_REFUSED_READ[] = "ATTR_NAME_REFUSED_READ";
// Beside it, the device whose read failed, by its unique id (ATTR_NAME_UNIQUE_ID as the tree shows
// it): the read's text alone does not tell the two controllers of a box apart.
inline constexpr char ATTR_NAME_REFUSED_DEVICE[] = "ATTR_NAME_REFUSED_DEVICE";
