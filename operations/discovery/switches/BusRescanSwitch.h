#pragma once

// The process-wide bus-rescan flag: on at load, so that every controller read starts with a
// controller rescan, and after configuration changes the controller is rescanned too. Only the
// bus-rescan-type write changes it. A plain flag: its writer and readers run under the tree lock.
namespace Operations {

bool IsBusRescanEnabled();
void SetBusRescanEnabled(bool on);

} // namespace Operations
