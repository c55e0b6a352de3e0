#pragma once

#include "commands/BmicTrait.h"
#include "commands/ServerNameBuffer.h"
#include "commands/payloads/Payloads.h"

// The commands that the write operations send: set commands that carry an edited payload back,
// commands that only name an action (their 512-byte placeholder payload is never sent), and the
// two sense commands that exist for writes (maintenance flags, storage-system lock). A set
// payload goes out in controller order and stays so; keepByteOrder sends it exactly as built.

// clang-format off
struct SetMaintenanceTrait : BmicTraitRow<0x16, _MAINTENANCE_OPERATION, convertMaintenanceOperationByteOrder> {};
struct SenseMaintenanceTrait : BmicTraitRow<0x17, _MAINTENANCE_OPERATION, convertMaintenanceOperationByteOrder> {};
struct BypassVolumeStateTrait : BmicTraitRow<0x52, _NO_PAYLOAD, keepByteOrder> {};
struct ChangeLogicalDriveConfigurationTrait : BmicTraitRow<0x54, _LOGICAL_DRIVE_CONFIG, convertLogicalDriveConfigByteOrder> {};
struct ReorderLogicalDriveTrait : BmicTraitRow<0x56, _REORDER_LOGICAL_DRIVES, keepByteOrder> {};
struct LabelLogicalDriveTrait : BmicTraitRow<0x57, _LABEL_LOGICAL_DRIVE, keepByteOrder> {};
struct JoinSplitLogicalDriveTrait : BmicTraitRow<0x5E, _LOGICAL_DRIVE_CONFIG, convertLogicalDriveConfigByteOrder> {};
struct SetSurfaceStatusTrait : BmicTraitRow<0x60, _SURFACE_STATUS, convertSurfaceStatusByteOrder> {};
struct SetSurfaceAnalysisDelayTrait : BmicTraitRow<0x60, _SURFACE_DELAY, convertSurfaceDelayByteOrder> {};
struct SetMNPDelayTrait : BmicTraitRow<0x62, _MNP_DELAY, convertMnpDelayByteOrder> {};
struct SetControllerParametersTrait : BmicTraitRow<0x63, _CONTROLLER_PARAMETERS, convertControllerParametersByteOrder> {};
struct SetRedundantParameterTrait : BmicTraitRow<0x81, _REDUNDANT_CONTROLLER_PARAMETERS, convertRedundantControllerParametersByteOrder> {};
struct DisableOtherControllerTrait : BmicTraitRow<0x89, _NO_PAYLOAD, keepByteOrder> {};
struct PauseBackgroundActivityTrait : BmicTraitRow<0x98, _NO_PAYLOAD, keepByteOrder> {};
struct ResumeBackgroundActivityTrait : BmicTraitRow<0x99, _NO_PAYLOAD, keepByteOrder> {};
struct SetControllerCacheConfigStatusTrait : BmicTraitRow<0xC0, _CACHE_CONFIG_STATUS, convertCacheConfigStatusByteOrder> {};
struct FlushDisableCacheTrait : BmicTraitRow<0xC2, _FLUSH_DISABLE_CACHE, convertFlushDisableCacheByteOrder> {};
struct LockManagementTrait : BmicTraitRow<0xD4, _LOCK_MANAGEMENT_BUFFER, convertLockManagementBufferByteOrder> {};
struct WriteServerNameTrait : BmicTraitRow<0xD6, ServerNameBuffer, convertServerNameByteOrder> {};
struct AcceptMediaExchangeTrait : BmicTraitRow<0xE0, _NO_PAYLOAD, keepByteOrder> {};
struct EraseDriveTrait : BmicTraitRow<0xE4, _ERASE_STATE, keepByteOrder> {};
// clang-format on

// Request parameters of the lock command: the lock request travels in the parameter and the
// reply's dwLock reports the resulting state.
inline constexpr uint32_t lockStorageSystemParameter = 0x80002400;
inline constexpr uint32_t unlockStorageSystemParameter = 0x80000000;
