/*
 * Text constants for association names, each spelled exactly like its identifier. As inline
 * constexpr variables they can be included by many sources and stay one object each. A link is
 * found only under the text it was stored with, so writers and readers should share these
 * constants.
 */
#pragma once

#include "operations/common/Vocabulary.h"

// The names of the associations that discovery links devices with, declared once, here.

inline constexpr char ASSOCIATION_INTERCONNECT_PATH[] = "ASSOCIATION_INTERCONNECT_PATH";
inline constexpr char ASSOCIATION_PREFERRED_PATH[] = "ASSOCIATION_PREFERRED_PATH";
inline constexpr char ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE[] = "ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE";
inline constexpr char ASSOCIATION_INITIATOR_WITH_ACCESS[] = "ASSOCIATION_INITIATOR_WITH_ACCESS";
inline constexpr char ASSOCIATION_DATA_DRIVE[] = "ASSOCIATION_DATA_DRIVE";
inline constexpr char ASSOCIATION_SPARE_DRIVE[] = "ASSOCIATION_SPARE_DRIVE";
inline constexpr char ASSOCIATION_TRANSIENT_DATA_DRIVE[] = "ASSOCIATION_TRANSIENT_DATA_DRIVE";
inline constexpr char ASSOCIATION_ACTIVE_SPARE[] = "ASSOCIATION_ACTIVE_SPARE";
