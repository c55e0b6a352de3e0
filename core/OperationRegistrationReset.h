#pragma once

// Test-only, never called by the product: the registration tables forget every type, pair and
// creator, so that the next case registers from nothing in the same process.
namespace Core {

void ClearOperationRegistrationForTests();

} // namespace Core
