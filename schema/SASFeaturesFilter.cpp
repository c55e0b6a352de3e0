#include "schema/SASFeaturesFilter.h"

namespace Schema {

namespace {

// Installed on the host's thread before any worker thread starts; workers only read it.
Core::FilterPtr &installedFilter()
{
    static Core::FilterPtr filter;
    return filter;
}

} // namespace

void SetSASFeaturesFilter(const Core::FilterPtr &filter)
{
    installedFilter() = filter;
}

Core::FilterPtr GetSASFeaturesFilter()
{
    return installedFilter();
}

} // namespace Schema
