#pragma once

#include "schema/DriveGroup.h"

namespace Schema {

struct ParityGroupNames {
    static constexpr const char *type = ATTR_VALUE_TYPE_PARITY_GROUP;
    static constexpr const char *number = ATTR_NAME_PARITY_GROUP_NUMBER;
    static constexpr const char *tag = ",PG:";
};

// One parity group of a logical drive of a striped parity layout.
class ParityGroup : public DriveGroup<ParityGroup, ParityGroupNames> {
public:
    using DriveGroup::DriveGroup;
};

} // namespace Schema
