/*
 * Passes a rescan request to the controller found for a device; with the switch off, or a
 * controller that is no SCSIDevice, nothing is sent.
 */
#include "operations/configuration/ControllerRescan.h"

#include "operations/discovery/switches/BusRescanSwitch.h"

#include "core/Device.h"
#include "schema/FindController.h"
#include "transport/SCSIDevice.h"

namespace Operations {

void rescanControllerOf(const Core::DevicePtr &device)
{
    if (!IsBusRescanEnabled())
        return;
    auto *scsi = dynamic_cast<SCSIDevice *>(Schema::FindController(device).get());
    if (scsi != nullptr)
        scsi->rescan();
}

} // namespace Operations
