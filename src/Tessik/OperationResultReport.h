#pragma once

#include "core/OperationReturn.h"

#include <cstdint>
#include <string>

// How the engine explains a flash result in its log, and the flash result it makes of it: 0 for a
// success; 7 when the flash refused the image itself (an invalid image address or size, before
// anything was sent); otherwise 9, or 8 when a component reported a critical (negative) failure
// code.
int reportOperationResult(const Core::OperationReturn &result, const char *label);
// Logs the code and a line per failed component: 8 for a negative code, else 9.
int logFailureCode(std::int32_t code);
// "1 second", "%u minutes", "%u hours": rounded to the nearest minute or hour.
std::string durationText(std::uint32_t seconds);
