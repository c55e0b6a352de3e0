#pragma once

#include "platform/version/VersionResource.h"

#include <string>
#include <utility>
#include <vector>

// Test controls of the version-resource stand-in; the product never includes this.
namespace version::control {

// Appends a version block to the file (created when missing): the version words and strings
// under "\StringFileInfo\040904B0\", given by their last name ("CompanyName").
bool stamp(std::u16string_view path, const FixedVersion &fixed,
           const std::vector<std::pair<std::u16string, std::u16string>> &strings);

} // namespace version::control
