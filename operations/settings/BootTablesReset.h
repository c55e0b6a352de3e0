#pragma once

// For tests only, never called by the product: the boot order tables and the IPL table forget
// what they read, so the next use reads the ROM again.
namespace Collection {

void UnloadBootTablesForTests();
// Its parts, each beside its table.
void UnloadControllerOrderForTests();
void ClearIplTableForTests();
// The health driver and the system's firmware function are probed again at their next use, for a
// case that sets up another driver or module state.
void ForgetSystemProbesForTests();

} // namespace Collection
