#pragma once

#include "commands/payloads/Payloads.h"
#include "core/DeviceOperation.h"
#include "foundation/CopyPtr.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_LOGICAL_DRIVE_INFO": everything the controller knows about one logical drive.
// From its configuration: identity, RAID level and parity layout, geometry, sizes, alignment and
// the array accelerator; from its status: status, rebuild and expand progress, the drives being
// rebuilt, active spares and spare states; then erase progress and surface analysis. A failed
// configuration or status sense fails the read and skips every later step; the other commands
// only leave their own attributes out. One object serves every logical drive.
class ReadLogicalDriveInfo : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    using ConfigurationReply = Common::copy_ptr<_LOGICAL_DRIVE_CONFIG>;
    using StatusReply = Common::copy_ptr<_LOGICAL_DRIVE_STATUS>;

    ReadLogicalDriveInfo();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

    // Every level but RAID 0, 1, 10 and 1E; the empty level too.
    static bool IsParityLevel(const Common::string &level);

    // Signature, RAID level, parity layout, stripe size, boot support, name and volume identifier.
    static void ReadIdentity(Schema::LogicalDrive &drive, const ConfigurationReply &configuration);
    // Heads, sectors, cylinders, the block counts and sizes, and the alignment.
    static void ReadGeometry(Schema::LogicalDrive &drive, const ConfigurationReply &configuration);
    // Enabled only when the controller's cache answers and caches this drive.
    static void ReadArrayAccelerator(Schema::LogicalDrive &drive);

    // The private map of each active spare to the drive that it replaces.
    static void ReadActiveSpares(Schema::LogicalDrive &drive, const StatusReply &status);
    // Status, multi-domain status, rebuild and expand progress, media exchange and expand failure.
    static void ReadStatus(Schema::LogicalDrive &drive, const StatusReply &status);
    static void ReadSpareStatus(Schema::LogicalDrive &drive, const StatusReply &status);
    // The first physical drive of that device number at or below the controlling device reads
    // rebuilding.
    static void MarkDriveRebuilding(const Core::DevicePtr &controlling, unsigned short deviceNumber);
    static void ReadEraseState(Schema::LogicalDrive &drive, const Common::copy_ptr<_ERASE_STATE> &erase);
    static void ReadSurfaceStatus(Schema::LogicalDrive &drive, const Common::copy_ptr<_SURFACE_STATUS> &surface);
};

} // namespace Operations
