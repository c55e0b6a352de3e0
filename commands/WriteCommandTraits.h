#pragma once

#include "commands/BmicTrait.h"
#include "commands/ServerNameBuffer.h"
#include "commands/payloads/Payloads.h"

// The commands that the write operations send: set commands that carry an edited payload back,
// commands that only name an action (their 512-byte placeholder payload is never sent), and the
// two sense commands that exist for writes (maintenance flags, storage-system lock). A set
// payload goes out in controller order and stays so; keepByteOrder sends it exactly as built.
// Every row that changes the controller is a write row, the lock's sense and the no-data
// commands too; the pause and resume of background activity change nothing that a discovery
// reads back, and the maintenance sense only reads.

// clang-format off
struct SetMaintenanceTrait : BmicWriteTraitRow<0x16, _MAINTENANCE_OPERATION, convertMaintenanceOperationByteOrder> {};
struct SenseMaintenanceTrait : BmicTraitRow<0x17, _MAINTENANCE_OPERATION, convertMaintenanceOperationByteOrder> {};
struct BypassVolumeStateTrait : BmicWriteTraitRow<0x52, _NO_PAYLOAD, keepByteOrder> {};
struct ChangeLogicalDriveConfigurationTrait : BmicWriteTraitRow<0x54, _LOGICAL_DRIVE_CONFIG, convertLogicalDriveConfigByteOrder> {};
struct ReorderLogicalDriveTrait : BmicWriteTraitRow<0x56, _REORDER_LOGICAL_DRIVES, keepByteOrder> {};
struct LabelLogicalDriveTrait : BmicWriteTraitRow<0x57, _LABEL_LOGICAL_DRIVE, keepByteOrder> {};
struct JoinSplitLogicalDriveTrait : BmicWriteTraitRow<0x5E, _LOGICAL_DRIVE_CONFIG, convertLogicalDriveConfigByteOrder> {};
struct SetSurfaceStatusTrait : BmicWriteTraitRow<0x60, _SURFACE_STATUS, convertSurfaceStatusByteOrder> {};
struct SetSurfaceAnalysisDelayTrait : BmicWriteTraitRow<0x60, _SURFACE_DELAY, convertSurfaceDelayByteOrder> {};
struct SetMNPDelayTrait : BmicWriteTraitRow<0x62, _MNP_DELAY, convertMnpDelayByteOrder> {};
struct SetControllerParametersTrait : BmicWriteTraitRow<0x63, _CONTROLLER_PARAMETERS, convertControllerParametersByteOrder> {};
struct SetRedundantParameterTrait : BmicWriteTraitRow<0x81, _REDUNDANT_CONTROLLER_PARAMETERS, convertRedundantControllerParametersByteOrder> {};
struct DisableOtherControllerTrait : BmicWriteTraitRow<0x89, _NO_PAYLOAD, keepByteOrder> {};
struct PauseBackgroundActivityTrait : BmicTraitRow<0x98, _NO_PAYLOAD, keepByteOrder> {};
struct ResumeBackgroundActivityTrait : BmicTraitRow<0x99, _NO_PAYLOAD, keepByteOrder> {};
struct SetControllerCacheConfigStatusTrait : BmicWriteTraitRow<0xC0, _CACHE_CONFIG_STATUS, convertCacheConfigStatusByteOrder> {};
struct FlushDisableCacheTrait : BmicWriteTraitRow<0xC2, _FLUSH_DISABLE_CACHE, convertFlushDisableCacheByteOrder> {};
struct LockManagementTrait : BmicWriteTraitRow<0xD4, _LOCK_MANAGEMENT_BUFFER, convertLockManagementBufferByteOrder> {};
struct WriteServerNameTrait : BmicWriteTraitRow<0xD6, ServerNameBuffer, convertServerNameByteOrder> {};
struct AcceptMediaExchangeTrait : BmicWriteTraitRow<0xE0, _NO_PAYLOAD, keepByteOrder> {};
struct EraseDriveTrait : BmicWriteTraitRow<0xE4, _ERASE_STATE, keepByteOrder> {};
// clang-format on

// Request parameters of the lock command: the lock request travels in the parameter and the
// reply's dwLock reports the resulting state.
inline constexpr uint32_t lockStorageSystemParameter = 0x80002400;
inline constexpr uint32_t unlockStorageSystemParameter = 0x80000000;
