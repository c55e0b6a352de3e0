#pragma once

#include "core/AttributePublisher.h"
#include "core/AttributeSource.h"

namespace Core {

// A filter's answer on one device: the available flag and, when unavailable, the reason under
// ATTR_NAME_UNAVAILABLE_REASON.
class FilterReturn : public AttributePublisher, public AttributeSource {
public:
    // Available, no attributes.
    FilterReturn();
    // Unavailable for the reason.
    explicit FilterReturn(const char *reason);
    FilterReturn(const FilterReturn &other) = default;
    FilterReturn &operator=(const FilterReturn &other) = default;

    bool IsAvailable() const { return available_; }
    // Replaces any earlier reason.
    void SetUnavailable(const char *reason);
    // True drops the reason; false gives the core's own "ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN".
    void SetAvailable(const bool &available);

private:
    bool available_;
};

} // namespace Core
