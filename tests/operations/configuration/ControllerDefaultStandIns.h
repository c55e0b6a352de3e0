#pragma once

// Stand-ins for the operations that take a controller's settings back to their defaults: each
// records what it was given and answers as told.

#include <map>
#include <string>
#include <vector>

namespace ControllerDefaultStandIns {

// What the stand-ins were given, in order: "NAME" followed by " ARGUMENT=value" for each argument.
std::vector<std::string> &performed();
// What each stand-in answers, by operation name; success unless named.
std::map<std::string, std::string> &answers();
// Forgets both and offers the drive write cache, access control and spare mode stand-ins on array
// controllers.
void offerOnControllers();

} // namespace ControllerDefaultStandIns
