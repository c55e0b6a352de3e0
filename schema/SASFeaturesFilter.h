#pragma once

#include "core/Filter.h"

namespace Schema {

// The test of whether the array controller at or below a device offers the SAS features. It
// belongs to the discovery operations above the schema, which install it when the module starts
// (tests install their own). Until one is installed no device passes it.
void SetSASFeaturesFilter(const Core::FilterPtr &filter);
Core::FilterPtr GetSASFeaturesFilter();

} // namespace Schema
