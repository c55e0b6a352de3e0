#pragma once

#include "schema/DriveGroup.h"

namespace Schema {

struct MirrorGroupNames {
    static constexpr const char *type = ATTR_VALUE_TYPE_MIRROR_GROUP;
    static constexpr const char *number = ATTR_NAME_MIRROR_GROUP_NUMBER;
    static constexpr const char *tag = ",MG:";
};

// One half (or third) of a mirrored logical drive.
class MirrorGroup : public DriveGroup<MirrorGroup, MirrorGroupNames> {
public:
    using DriveGroup::DriveGroup;
};

} // namespace Schema
