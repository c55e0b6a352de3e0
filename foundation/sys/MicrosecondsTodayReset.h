#pragma once

// Test-only, never called by the product: the day's start is lined up with the clock once a
// process, so a test that brings a clock of its own has the next reading line it up again.
namespace sys {

void ForgetDayStartForTests();

} // namespace sys
