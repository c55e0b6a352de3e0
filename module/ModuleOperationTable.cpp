/*
 * Holds the fixed table that says which operations belong to which device type, and hands it out
 * as a read-only view. Each row joins a type's attribute value, the listOf instance for the
 * matching schema class and the creatorOf instance for one operation class. The first two columns
 * are written separately and must agree, so a row for a logical drive needs both
 * ATTR_VALUE_TYPE_LOGICAL_DRIVE and listOf<LogicalDrive>. An operation that serves several types
 * has a row for each, as ReadSCSICommand has for array controllers, logical drives and physical
 * drives. A new operation needs its include and its rows here.
 */
#include "module/ModuleOperationTable.h"

#include "operations/discovery/AssociationArrayControllerHostBusAdapter.h"
#include "operations/discovery/AssociationArrayControllerLogicalDrive.h"
#include "operations/discovery/AssociationArrayControllerPhysicalDrive.h"
#include "operations/discovery/AssociationArrayPhysicalDrive.h"
#include "operations/discovery/AssociationLogicalDriveInitiator.h"
#include "operations/discovery/AssociationMirrorGroupPhysicalDrive.h"
#include "operations/discovery/AssociationParityGroupPhysicalDrive.h"
#include "operations/discovery/AssociationPhysicalDrivePhysicalDrive.h"
#include "operations/discovery/AssociationStorageSystemInitiator.h"
#include "operations/discovery/AssociationStorageSystemPhysicalDrive.h"
#include "operations/discovery/DiscoverArray.h"
#include "operations/discovery/DiscoverArrayController.h"
#include "operations/discovery/DiscoverDiskExtent.h"
#include "operations/discovery/DiscoverDriveCage.h"
#include "operations/discovery/DiscoverExpander.h"
#include "operations/discovery/DiscoverExternalArrayController.h"
#include "operations/discovery/DiscoverFailedArrayController.h"
#include "operations/discovery/DiscoverHostBusAdapter.h"
#include "operations/discovery/DiscoverInitiator.h"
#include "operations/discovery/DiscoverLogicalDrive.h"
#include "operations/discovery/DiscoverMirrorGroup.h"
#include "operations/discovery/DiscoverNonPellisArrayController.h"
#include "operations/discovery/DiscoverNonPellisArrayPhysicalDrive.h"
#include "operations/discovery/DiscoverPairedController.h"
#include "operations/discovery/DiscoverParityGroup.h"
#include "operations/discovery/DiscoverPhy.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/DiscoverRemoteVolumes.h"
#include "operations/discovery/DiscoverSEP.h"
#include "operations/discovery/DiscoverStorageEnclosure.h"
#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/DiscoverTapeDrive.h"
#include "operations/discovery/ReadArrayControllerBootableStatus.h"
#include "operations/discovery/ReadArrayControllerInfo.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadBMICCommand.h"
#include "operations/discovery/ReadExpandRebuildInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/ReadPhysicalDriveInfo.h"
#include "operations/discovery/ReadSCSICommand.h"
#include "operations/discovery/ReadSSDInfo.h"
#include "operations/discovery/ReadStorageSystemInfo.h"
#include "operations/settings/WriteAllowedControllerDiscovery.h"
#include "operations/settings/WriteBMICCommand.h"
#include "operations/settings/WriteBusRescanType.h"
#include "operations/settings/WriteSCSICommand.h"
#include "operations/settings/WriteSetCapabilityMask.h"
#include "operations/settings/WriteStorageReenumerate.h"

#include "core/Vocabulary.h"
#include "schema/Visitor.h"

namespace Core {

namespace {

using namespace Operations;
using namespace Schema;

// Runs of one device type each; a type may come back in a later run.
const OperationRow rows[] = {
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<AssociationArrayControllerHostBusAdapter>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<AssociationArrayControllerLogicalDrive>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<AssociationArrayControllerPhysicalDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<DiscoverDiskExtent>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<AssociationLogicalDriveInitiator>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<DiscoverArrayController>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<DiscoverFailedArrayController>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<DiscoverNonPellisArrayController>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<DiscoverHostBusAdapter>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<WriteAllowedControllerDiscovery>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<WriteBusRescanType>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<WriteSetCapabilityMask>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<AssociationStorageSystemInitiator>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<DiscoverInitiator>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<AssociationArrayPhysicalDrive>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<DiscoverLogicalDrive>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<ReadArrayInfo>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverRemoteVolumes>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverArray>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverExpander>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverPhysicalDrive>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverSEP>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverStorageEnclosure>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverTapeDrive>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverPairedController>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<ReadArrayControllerInfo>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<ReadBMICCommand>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteBMICCommand>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteStorageReenumerate>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<ReadArrayControllerBootableStatus>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<DiscoverExternalArrayController>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<ReadSCSICommand>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteSCSICommand>},
    {ATTR_VALUE_TYPE_NON_PELLISARRAY_CONTROLLER, listOf<NonPellisArrayController>,
     creatorOf<DiscoverNonPellisArrayPhysicalDrive>},
    {ATTR_VALUE_TYPE_DRIVE_CAGE, listOf<DriveCage>, creatorOf<DiscoverPhysicalDrive>},
    {ATTR_VALUE_TYPE_DRIVE_CAGE, listOf<DriveCage>, creatorOf<DiscoverTapeDrive>},
    {ATTR_VALUE_TYPE_EXPANDER, listOf<Expander>, creatorOf<DiscoverPhy>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<DiscoverMirrorGroup>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<DiscoverParityGroup>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<ReadExpandRebuildInfo>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<ReadLogicalDriveInfo>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<ReadSCSICommand>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteSCSICommand>},
    {ATTR_VALUE_TYPE_MIRROR_GROUP, listOf<MirrorGroup>, creatorOf<AssociationMirrorGroupPhysicalDrive>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<DiscoverStorageSystem>},
    {ATTR_VALUE_TYPE_PARITY_GROUP, listOf<ParityGroup>, creatorOf<AssociationParityGroupPhysicalDrive>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<ReadPhysicalDriveInfo>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<ReadSSDInfo>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<ReadSCSICommand>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<WriteSCSICommand>},
    {ATTR_VALUE_TYPE_NON_PELLISARRAY_PHYSICAL_DRIVE, listOf<NonPellisArrayPhysicalDrive>, creatorOf<ReadSSDInfo>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<DiscoverPhy>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<AssociationPhysicalDrivePhysicalDrive>},
    {ATTR_VALUE_TYPE_SEP, listOf<SEP>, creatorOf<DiscoverPhy>},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, listOf<StorageEnclosure>, creatorOf<DiscoverDriveCage>},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, listOf<StorageEnclosure>, creatorOf<DiscoverExpander>},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, listOf<StorageEnclosure>, creatorOf<DiscoverSEP>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<AssociationStorageSystemPhysicalDrive>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<DiscoverArray>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<DiscoverArrayController>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<DiscoverPhysicalDrive>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<DiscoverStorageEnclosure>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<DiscoverTapeDrive>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<ReadBMICCommand>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<ReadStorageSystemInfo>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteStorageReenumerate>},
};

} // namespace

// Gives the rows in the order they are written. A reader must not stop at the end of a type's
// first run: array controllers fill the first three rows and come back after the array rows, and
// the physical-drive rows are split by one for NON_PELLISARRAY_PHYSICAL_DRIVE. To gather the
// operations of one type, the whole span has to be searched. The operation alone does not identify
// a row either, since DiscoverPhy stands under expanders, physical drives and SEPs; the type and
// the operation together do.
std::span<const OperationRow> moduleOperationRows()
{
    // The span takes its length from the array, so adding or removing a row needs no count to be
    // kept in step. Nothing is copied: the view points at the table, which has static storage and
    // outlives the call, and its const elements keep callers from changing rows that others read.
    return rows;
}

} // namespace Core
