#pragma once

// Test-only: roots are numbered for the life of the process, so a test that reads their numbers
// starts the count again. The product never calls it.
namespace Schema {

void ResetRootCounterForTests();

} // namespace Schema
