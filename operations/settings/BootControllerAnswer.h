#pragma once

namespace Operations {

// Installs the system ROM's controller boot order as discovery's answer to whether a controller
// is the boot controller: none while the health driver is absent, else whether the controller's
// record is first.
void InstallBootControllerAnswer();

} // namespace Operations
