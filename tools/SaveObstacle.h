#pragma once

#include <string>

// Which permission keeps this user from saving the state: the state's own (a group that is not the
// user's, as after the shared folder's group changed), or its folder's, where a save puts the new
// state (a folder that became another group's), each with its owner, group and mode. Empty where
// the permissions allow the save (a full disk stops it otherwise).
std::string saveObstacle(const std::string &stateFile);
