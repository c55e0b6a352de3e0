#pragma once

#include "foundation/String.h"

// The 8-character access key that the storage systems' access-control commands carry: a setting
// of the host, taken from the environment variable KIVA_ACCESS_KEY at each call, with no built-in
// value, so an unset or empty variable gives the empty key. It is a secret: callers place it into
// command blocks only, and never log, publish or report it.
namespace Operations {

inline constexpr char kAccessKeyVariable[] = "KIVA_ACCESS_KEY";

Common::string GetAccessKey();

} // namespace Operations
