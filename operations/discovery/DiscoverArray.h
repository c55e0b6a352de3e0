#pragma once

#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "core/DeviceOperation.h"
#include "foundation/List.h"
#include "schema/Array.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_ARRAYS": rebuilds the arrays of a controller or a storage system from its
// logical drives' configuration and status, since no command lists arrays: logical drives whose
// data drives overlap make one array, numbered in the order in which arrays first appear. Arrays
// that exist only in the tree (made by a write, without logical drives yet) are kept unless they
// are pending or overlap a configured one. The first failed command fails the discovery and no
// array is handed over. One object serves every device and keeps nothing between runs.
class DiscoverArray : public Schema::VisitorStorageSystem,
                      public Schema::VisitorArrayController,
                      public Core::DeviceOperation {
public:
    // One array being rebuilt: its logical drives, its five physical-drive maps and the logical
    // drives that the library shows to the operating system.
    struct _ArrayInfo {
        LogicalDriveMap logicalDrives;
        PhysicalDriveMap dataDrives;
        PhysicalDriveMap transientDataDrives;
        PhysicalDriveMap spareDrives;
        PhysicalDriveMap activeSpares;
        PhysicalDriveMap failedDrives;
        Schema::Array::LogicalDriveRecordList records;
    };
    using ArrayInfoList = Common::list<_ArrayInfo>;

    DiscoverArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

    // Places the record into the list: it joins the first record whose data drives share a drive
    // with it (all six maps ORed in), unless keepOnly is set, when it is dropped instead; with no
    // such record it is appended. Gives the position of the record that holds it.
    static ArrayInfoList::iterator MergeArrayInfo(const _ArrayInfo &info, ArrayInfoList &list, bool keepOnly);

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
