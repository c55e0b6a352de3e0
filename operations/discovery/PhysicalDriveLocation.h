#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Device.h"

namespace Operations {

// Where the controllers see a physical drive, read from its identify reply (whatever the reply
// holds, also after a failed identify).
struct DriveLocationContext {
    bool sas;           // the owning controller's array controller has the SAS features
    bool storageSystem; // the owning controller is a storage system
    bool multiPath;     // that array controller reports multi-path support
};

// Port (SAS only), box and bay with the path list (SAS or inside a storage system), or bus and
// target id (without SAS).
void PublishDriveLocation(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply, const DriveLocationContext &where);

// Of an identified drive: its phy count (SAS only) and the summary of its paths when it has any.
void PublishPhyCount(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply, const DriveLocationContext &where);
void PublishMultiDomainStatus(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply);

} // namespace Operations
