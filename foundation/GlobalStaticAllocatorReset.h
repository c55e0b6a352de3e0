#pragma once

// Test-only, never called by the product: the pool lives as long as the process, so a test that
// reads its layout starts from every segment free. Whatever the pool held is forgotten, so nothing
// may still be using it.
namespace Common {

void EmptyGlobalStaticAllocatorForTests();

} // namespace Common
