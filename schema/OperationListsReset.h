#pragma once

// Test-only, never called by the product: every device type's operation list is emptied, so that
// the next case attaches from nothing in the same process. Devices share their type's list, so
// devices still alive lose their operations too.
namespace Schema {

void ClearOperationListsForTests();

} // namespace Schema
