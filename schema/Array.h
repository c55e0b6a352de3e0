#pragma once

#include "commands/DriveMap.h"
#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/List.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"

namespace Schema {

// An array of a controller: the drives over which its logical drives are laid out, kept as drive
// maps. It is recognised after a rediscovery by its set of data drives, not by its number, so it
// keeps its identity when the controller renumbers arrays. The pending mark flags an array that a
// write operation deleted or emptied, so that the next rediscovery drops it.
class Array : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Array>,
              public BMICForwardDevice,
              public DeviceOperationRegistry<Array>,
              public Common::LocalStaticAllocator<Array, 33, 8> {
public:
    // One logical drive of the array as the library shows it to the operating system.
    struct LogicalDriveRecord {
        unsigned short driveNumber = 0;
        void *handle = nullptr;
        unsigned char inUseByOS = 0;
        Common::string accessName;
    };
    using LogicalDriveRecordList = Common::list<LogicalDriveRecord>;

    Array(unsigned short arrayNumber, const DriveMap &logicalDrives, const DriveMap &dataDrives,
          const DriveMap &transientDataDrives, const DriveMap &spareDrives, const DriveMap &activeSpares,
          const DriveMap &failedDrives, const LogicalDriveRecordList &records);
    Array(const Array &other);
    ~Array() override;

    unsigned short GetArrayNumber() const { return arrayNumber_; }
    // The maps themselves, for operations that change them in place.
    LogicalDriveMap &GetLogicalDrives() { return logicalDrives_; }
    PhysicalDriveMap &GetDataDrives() { return dataDrives_; }
    PhysicalDriveMap &GetTransientDataDrives() { return transientDataDrives_; }
    PhysicalDriveMap &GetSpareDrives() { return spareDrives_; }
    PhysicalDriveMap &GetActiveSpares() { return activeSpares_; }
    PhysicalDriveMap &GetFailedDrives() { return failedDrives_; }
    LogicalDriveRecordList &GetLogicalDriveRecords() { return records_; }

    void SetSpareDrives(const DriveMap &spareDrives);
    // A number beyond the map's capacity changes nothing.
    void AddLogicalDrive(unsigned short driveNumber);
    void RemoveLogicalDrive(unsigned short driveNumber);
    void SetPending(bool pending) { pending_ = pending; }
    bool IsPending() const { return pending_; }

    // Equal data-drive maps: the same length and the same bytes.
    bool IsSameDevice(Core::Device *other) override;
    // Takes the twin's number, maps and records and clears the pending mark; the tree then brings
    // the attributes up to date.
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

    static Common::string DecodeDriveTypeMixing(const unsigned char &code);

private:
    LogicalDriveRecordList records_;
    unsigned short arrayNumber_;
    LogicalDriveMap logicalDrives_;
    PhysicalDriveMap dataDrives_;
    PhysicalDriveMap transientDataDrives_;
    PhysicalDriveMap spareDrives_;
    PhysicalDriveMap activeSpares_;
    PhysicalDriveMap failedDrives_;
    bool pending_;
};

} // namespace Schema
