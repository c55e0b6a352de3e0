#pragma once

#include "commands/LogicalDriveDriveMapTemplate2.h"
#include "commands/payloads/RedundantControllerParameters.h"
#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/CopyPtr.h"
#include "foundation/List.h"
#include "foundation/LocalStaticAllocator.h"
#include "foundation/Pair.h"
#include "schema/OstrelDeviceRecord.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteQAVNDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// An external storage system: a box with controllers of its own that the host reaches through
// one or more local controllers. It keeps one path record per way in, sorted so that the first is
// the preferred path, whose handle drives all three facets; after a refresh that finds the box
// gone it keeps no path and handle 0. It is identified by the box's chassis serial number, and
// keeps a tree lock of its own that the devices below it share.
class StorageSystem
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, StorageSystem>,
      public ConcreteBMICDevice,
      public ConcreteQAVNDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<StorageSystem>,
      public Common::LocalStaticAllocator<StorageSystem, 4, 8> {
public:
    // A logical-drive number (65535 for an entry that names no single drive) and an initiator id.
    using NumberedName = Common::pair<unsigned short, Common::string>;
    using NumberedNameList = Common::list<NumberedName>;
    using DeviceRecordList = Common::list<OstrelDeviceRecord>;
    // The logical drives whose ownership the box's current controller holds.
    using RedundancyMap =
        LogicalDriveDriveMapTemplate2<Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS>, 124, 4, 136, 2>;

    StorageSystem(const OstrelDeviceRecord &record, const unsigned short &maxLogicalDrives,
                  const unsigned short &maxPhysicalDrives, const Common::string &chassisSerialNumber,
                  const Common::string &productId, const Common::string &busType);
    StorageSystem(const StorageSystem &other);
    ~StorageSystem() override;

    void AddDeviceRecord(const OstrelDeviceRecord &record);
    DeviceRecordList &GetDeviceRecords() { return records_; }
    void ClearDeviceRecords();
    // Whether the first path is one the box prefers: only through such a path are the box's arrays
    // read, so a box found through its other paths alone shows none, whatever it holds.
    bool ShowsArrays() const { return !records_.empty() && records_.begin()->preferred != 0; }
    Common::string GetProductId() const { return productId_; }
    Common::string GetBusType() const { return busType_; }

    void SetRedundancy(const unsigned char &flag, const RedundancyMap &map);
    unsigned char GetRedundancyFlag() const { return redundancyFlag_; }
    RedundancyMap &GetRedundancyMap() { return redundancyMap_; }

    NumberedNameList &GetNumberedNames() { return numberedNames_; }
    void AddNumberedName(const NumberedName &name);
    void ClearNumberedNames();

    // Finds the box's paths again with the storage-system collector. Always a success: a box
    // that has gone shows only as a system without paths.
    Core::OperationReturn RefreshDeviceRecords();

    // Any device carrying the same chassis serial number, whatever its type.
    bool IsSameDevice(Core::Device *other) override;
    // Re-finds the paths before the passes run.
    Core::OperationReturnList Reenumerate(const ReenumeratePredicate &predicate) override;
    // Takes the twin's paths, product id, bus type, access-list pairs, redundancy map, and drive
    // limits where its identification read them; the redundancy flag, the attributes and the learnt transfer sizes stay (the sizes
    // unless the limits changed).
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

    // 500000 bytes on a SCSI path, otherwise no limit.
    uint32_t getMaxTransferLength() override;
    // Rescans the box's array controllers in tree order until one fails.
    bool rescan() override;

private:
    void SortDeviceRecords();
    void SetHandles(void *handle);

    NumberedNameList numberedNames_;
    DeviceRecordList records_;
    Common::string productId_;
    Common::string busType_;
    unsigned char redundancyFlag_;
    RedundancyMap redundancyMap_;
};

} // namespace Schema
