/*
 * Keeps the available flag and the reason attribute in step: both setters change the two together,
 * so SetAvailable(false) also overwrites a specific reason given earlier with the unknown one.
 */
#include "core/FilterReturn.h"

#include "core/Vocabulary.h"

namespace Core {

FilterReturn::FilterReturn() : available_(true)
{
}

FilterReturn::FilterReturn(const char *reason) : available_(true)
{
    SetUnavailable(reason);
}

void FilterReturn::SetUnavailable(const char *reason)
{
    available_ = false;
    SetAttribute(Attribute(ATTR_NAME_UNAVAILABLE_REASON, AttributeValue(reason)));
}

void FilterReturn::SetAvailable(const bool &available)
{
    available_ = available;
    if (available)
        Unpublish(*this, ATTR_NAME_UNAVAILABLE_REASON);
    else
        SetAttribute(Attribute(ATTR_NAME_UNAVAILABLE_REASON, AttributeValue(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN)));
}

} // namespace Core
