#pragma once

#include "operations/discovery/PhysicalDriveReply.h"

#include "core/DeviceOperation.h"
#include "schema/PhysicalDrive.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_PHYSICAL_DRIVE_INFO": identifies a physical drive through its controller and
// publishes on it its interface, authentication and wear, location and paths, monitoring counters,
// status (with erase progress) and, when identified, its identity, sizes, speeds and temperatures.
// It always answers success: what failed shows in the drive's attributes. The attributes it
// publishes only under conditions (erase, modular-storage support, temperatures) are removed
// first; the others keep their earlier values where a visit does not publish them. One object
// serves every drive and keeps nothing between visits.
class ReadPhysicalDriveInfo : public Schema::VisitorPhysicalDrive, public Core::DeviceOperation {
public:
    ReadPhysicalDriveInfo();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

    // The parallel-bus drive's negotiated transfer rate and mode; nothing for a combination that
    // no negotiation gives.
    static void PublishTransferRateAndMode(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply);
    // The drive's monitoring counters, asked of the owning controller's numbering (the number, or
    // the number + 128 without SAS features); nothing when the controller does not answer.
    static void PublishMNPStatistics(const Core::DevicePtr &owningController, Schema::PhysicalDrive &drive);
    // The identity, size, speed and temperature attributes of an identified drive; each temperature
    // only when the reply reaches it.
    static void PublishIdentity(Core::Device &drive, const PhysicalDriveReply &reply, uint64_t blocks);
};

} // namespace Operations
