#pragma once

#include "core/Capability.h"

#include <string>

namespace SettingsScene {

// An argument description as text, one line per class and per value, nested ones indented:
//   ATTR_NAME_POST_PROMPT_TIMEOUT TIME OPEN 0..255
//     15 current default
// A class shows its instance type, range, bounds and step (without the constants' common
// prefixes); a value shows its marks.
std::string dumpCapability(const Core::CapabilityPtr &root);

// The text of tests/operations/settings/golden/NAME.
std::string goldenText(const std::string &name);

} // namespace SettingsScene
