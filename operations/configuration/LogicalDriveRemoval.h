#pragma once

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "foundation/CopyPtr.h"

#include <cstdint>

class BMICDevice;

namespace Schema {

class LogicalDrive;

// Removes every logical drive at or below the device, highest data offset first (offsets compared
// as unsigned 64-bit numbers): spoils the partition signatures of each drive in a usable state,
// tells the library the drive changes, and writes its configuration without drives; then rescans
// the controller while bus rescan is on. Stops at the first configuration command that fails and
// answers its result; drives later in the order keep their configuration and their blocks.
Core::OperationReturn RemoveLogicalDrives(const Core::DevicePtr &device);

// The block work of removing and creating logical drives, one 512-byte block per command. Reads
// are sent once (retry limit 0); the spoiling routines and the signature stamp swallow every
// failure of their own commands: a block that cannot be read is left alone.
class LogicalDriveRemoval {
public:
    // Writes the drive's configuration back with no assigned drives, which deletes it.
    static Core::OperationReturn RemoveConfiguration(LogicalDrive &drive);
    // A boot record's 0x55 0xAA becomes 0xDE 0xAD.
    static void InvalidateBootRecord(LogicalDrive &drive);
    // "EFI PART" becomes "DEADDEAD" and a zero byte, in the primary header and in the backup
    // header, which is looked for where the primary names it, else at the drive's last block.
    static void InvalidateGptHeaders(LogicalDrive &drive);
    // The drive's "HBlk" markers become "DBlk".
    static void MarkBlocksDeleted(LogicalDrive &drive);
    // Writes the configuration's signature into a zero disk signature of the boot record (bytes
    // 440-443, most significant byte first); a non-zero one is never overwritten.
    static void EnsureVolumeSignature(BMICDevice &facet, uint16_t driveNumber, bool storageSystem,
                                      const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration);
};

} // namespace Schema
