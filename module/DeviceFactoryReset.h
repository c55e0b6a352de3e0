#pragma once

// Test-only, never called by the product: the factories forget the process's root, so that the next
// GetRoot makes and refreshes a new one over an empty tree, as in a process of its own.
namespace Core {

void DropRootForTests();

} // namespace Core
