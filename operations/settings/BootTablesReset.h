#pragma once

// For tests only, never called by the product: the boot order tables and the IPL table forget
// what they read, so the next use reads the ROM again. The driver probe is not repeated: a test
// of another driver state runs in a process of its own.
namespace Collection {

void UnloadBootTablesForTests();
// Its parts, each beside its table.
void UnloadControllerOrderForTests();
void ClearIplTableForTests();

} // namespace Collection
