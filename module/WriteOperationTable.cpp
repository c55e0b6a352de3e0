/*
 * Holds the fixed table that says which write operation may be created for which device type. Each
 * row joins a type value, the list belonging to that device class and a creator for one operation
 * class; the table only describes these pairs, and registration walks it later. An operation that
 * suits several device types has one row for each: WriteDeviceBlink appears under seven types,
 * WriteSetBootVolume under the array controller, the module root and the storage system. One row
 * is a read, ReadSEPConfigurationMode, placed next to the operation that sets the same mode.
 */
#include "module/WriteOperationTable.h"

#include "operations/configuration/WriteAlignLogicalDrives.h"
#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteClearConfiguration.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteArray.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteHealArray.h"
#include "operations/configuration/WriteJoinArray.h"
#include "operations/configuration/WriteManageAdvancedControllerParameters.h"
#include "operations/configuration/WriteManageArrayAccelerator.h"
#include "operations/configuration/WriteManageSpareDrive.h"
#include "operations/configuration/WriteMigrateLogicalDrive.h"
#include "operations/configuration/WriteMoveArray.h"
#include "operations/configuration/WriteMoveLogicalDrive.h"
#include "operations/configuration/WriteReenableLogicalDrive.h"
#include "operations/configuration/WriteRemoveArrayGaps.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/configuration/WriteReplaceArray.h"
#include "operations/configuration/WriteSetLogicalDriveName.h"
#include "operations/configuration/WriteSetPreferredPath.h"
#include "operations/configuration/WriteSetSpareMode.h"
#include "operations/configuration/WriteShrinkArray.h"
#include "operations/configuration/WriteSplitArray.h"
#include "operations/discovery/ReadSEPConfigurationMode.h"
#include "operations/settings/WriteCreateInitiator.h"
#include "operations/settings/WriteDeviceBlink.h"
#include "operations/settings/WriteDisableOtherController.h"
#include "operations/settings/WriteDisableTZRVMode.h"
#include "operations/settings/WriteEnableErasedDrive.h"
#include "operations/settings/WriteEnableTZRVMode.h"
#include "operations/settings/WriteEraseDrive.h"
#include "operations/settings/WriteFlushDisableCache.h"
#include "operations/settings/WriteLockStorageSystem.h"
#include "operations/settings/WriteManageBoxName.h"
#include "operations/settings/WriteManageConnectionName.h"
#include "operations/settings/WriteManageControllerParameters.h"
#include "operations/settings/WriteManageHostMode.h"
#include "operations/settings/WriteManageKVZACL.h"
#include "operations/settings/WriteManageKVZState.h"
#include "operations/settings/WriteSetAsymmetricalActiveActiveSubmode.h"
#include "operations/settings/WriteSetBootController.h"
#include "operations/settings/WriteSetBootDevice.h"
#include "operations/settings/WriteSetBootVolume.h"
#include "operations/settings/WriteSetDriveWriteCache.h"
#include "operations/settings/WriteSetHBAMode.h"
#include "operations/settings/WriteSetSEPConfigurationMode.h"
#include "operations/settings/WriteSetSplitReadCache.h"
#include "operations/settings/WriteSetStorageEnclosureSerialNumber.h"
#include "operations/settings/WriteStopDriveErase.h"
#include "operations/settings/WriteUnlockStorageSystem.h"

#include "core/OperationRow.h"
#include "core/Vocabulary.h"
#include "schema/Visitor.h"

namespace Core {

namespace {

using namespace Operations;
using namespace Schema;

// Runs of one device type each; a type may come back in a later run.
const OperationRow writeRows[] = {
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteAutoConfigureStorage>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteClearConfiguration>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteConfigureUnassignedPhysicalDrive>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteCreateArray>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteManageAdvancedControllerParameters>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteManageArrayAccelerator>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteManageControllerParameters>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteSetBootVolume>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteSetBootController>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteSetHBAMode>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteSetSplitReadCache>},
    {ATTR_VALUE_TYPE_INITIATOR, listOf<Initiator>, creatorOf<WriteManageConnectionName>},
    {ATTR_VALUE_TYPE_INITIATOR, listOf<Initiator>, creatorOf<WriteManageHostMode>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteManageKVZACL>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<WriteSetBootVolume>},
    {ATTR_VALUE_TYPE_MOD_ROOT, listOf<ModRoot>, creatorOf<WriteSetBootDevice>},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, listOf<StorageEnclosure>, creatorOf<WriteSetStorageEnclosureSerialNumber>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteCreateInitiator>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteManageKVZACL>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteManageKVZState>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteManageBoxName>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteLockStorageSystem>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteSetBootVolume>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteUnlockStorageSystem>},
    {ATTR_VALUE_TYPE_TAPE_DRIVE, listOf<TapeDrive>, creatorOf<WriteDisableTZRVMode>},
    {ATTR_VALUE_TYPE_TAPE_DRIVE, listOf<TapeDrive>, creatorOf<WriteEnableTZRVMode>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteConfigureUnusedSpace>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteCreateLogicalDrive>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteRemoveArrayGaps>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteAlignLogicalDrives>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteDeleteArray>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteDeviceBlink>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteEraseDrive>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteExpandArray>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteJoinArray>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteManageSpareDrive>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteReplaceArray>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteMoveArray>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteHealArray>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteShrinkArray>},
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<WriteSplitArray>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteSetSpareMode>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteDeviceBlink>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteDisableOtherController>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteEraseDrive>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteFlushDisableCache>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<WriteSetDriveWriteCache>},
    {ATTR_VALUE_TYPE_DRIVE_CAGE, listOf<DriveCage>, creatorOf<WriteDeviceBlink>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteDeleteLogicalDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteDeviceBlink>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteEnableErasedDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteEraseDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteExtendLogicalDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteMigrateLogicalDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteMoveLogicalDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteReenableLogicalDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteRenumberLogicalDrive>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteSetLogicalDriveName>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteSetPreferredPath>},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, listOf<LogicalDrive>, creatorOf<WriteStopDriveErase>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<WriteDeviceBlink>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<WriteEnableErasedDrive>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<WriteEraseDrive>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<WriteStopDriveErase>},
    {ATTR_VALUE_TYPE_SEP, listOf<SEP>, creatorOf<ReadSEPConfigurationMode>},
    {ATTR_VALUE_TYPE_SEP, listOf<SEP>, creatorOf<WriteSetSEPConfigurationMode>},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, listOf<StorageEnclosure>, creatorOf<WriteDeviceBlink>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteAutoConfigureStorage>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteClearConfiguration>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteConfigureUnassignedPhysicalDrive>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteCreateArray>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteDeviceBlink>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteManageAdvancedControllerParameters>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteManageArrayAccelerator>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteManageControllerParameters>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteSetAsymmetricalActiveActiveSubmode>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<WriteSetDriveWriteCache>},
};

} // namespace

// Sole way to the table, which is private to this source. To add an operation, include its header
// and add one row per device type. The type value and the class given to listOf are written
// separately, so they must be kept in step by hand: a row with the array's type value and the
// logical drive's list would name two different devices. No pair of type and operation occurs
// twice now; registration ignores a pair it already knows, so a repeated row would add nothing.
std::span<const OperationRow> writeOperationRows()
{
    // The span is built from the array itself, so its length follows the number of rows and needs
    // no separate count. It copies nothing and owns nothing; the array has static storage, so the
    // view stays valid after the call and a caller may keep it. The rows are const and come in the
    // order written, with the array controller, logical drive, storage enclosure and storage
    // system each returning in a later run, so a reader must not take the first run of a type for
    // all of its operations.
    return writeRows;
}

} // namespace Core
