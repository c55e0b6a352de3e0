/*
 * Binds each opcode to the record that lays out its payload and to the hook that handles that
 * record's byte order. The rows add no members of their own: a command template takes one as its
 * Trait and reads the opcode, the record type and the total-length offset through it, as
 * TransferSize::sizeSensePayload does. Learned transfer sizes are kept per opcode, so rows that
 * share a record, such as 0x50 and 0x55, learn their sizes separately.
 */
#pragma once

#include "commands/BmicTrait.h"
#include "commands/ServerNameBuffer.h"
#include "commands/payloads/Payloads.h"

// The commands with which controllers, storage systems and drives are discovered and read, and
// the two logical-drive writes that go with them. A sense reply is in host order after the
// transfer, except where the hook is keepByteOrder: it stays as the controller sent it.

// clang-format off
struct IdentifyControllerTrait : BmicTraitRow<0x11, _IDENTIFY_CONTROLLER, convertIdentifyControllerByteOrder> {};
struct SenseSubsystemInformationTrait : BmicTraitRow<0x66, _SUBSYSTEM_PARAMETERS, keepByteOrder> {};
struct SenseBusParametersTrait : BmicTraitRow<0x65, _SENSE_BUS_PARAMETERS, convertSenseBusParametersByteOrder> {};
struct SenseControllerParametersTrait : BmicTraitRow<0x64, _CONTROLLER_PARAMETERS, convertControllerParametersByteOrder> {};
// The hook converts only the fields it names; the offsets to the extended maps and the structure
// lengths stay in controller order.
struct SenseControllerCacheConfigStatusTrait : BmicTraitRow<0xC1, _CACHE_CONFIG_STATUS, convertCacheConfigStatusByteOrder> {};
struct SenseExpansionAbilityTrait : BmicTraitRow<0x59, _SENSE_EXPANSION_ABILITY, convertSenseExpansionAbilityByteOrder> {};
struct SenseSurfaceStatusTrait : BmicTraitRow<0x70, _SURFACE_STATUS, convertSurfaceStatusByteOrder> {};
struct SenseMNPStatusTrait : BmicTraitRow<0x72, _MNP_STATUS, convertMnpStatusByteOrder> {};
struct SenseRedundantParameterTrait : BmicTraitRow<0x82, _REDUNDANT_CONTROLLER_PARAMETERS, convertRedundantControllerParametersByteOrder> {};
// The 0xE4 erase command sends the same record, so a change to _ERASE_STATE affects both the sense
// and the write.
struct SenseDriveEraseProgressTrait : BmicTraitRow<0xE5, _ERASE_STATE, keepByteOrder> {};
struct SenseExternalBoxParametersTrait : BmicTraitRow<0x67, _EXTERNAL_BOX_PARAMETERS, keepByteOrder> {};
// The record takes 2048 bytes: 2 for the count, 63 entries of 32 bytes (2016) and 30 reserved.
struct ReadServerNameTrait : BmicTraitRow<0xD7, ServerNameBuffer, convertServerNameByteOrder> {};
struct PassThroughSpecialInquiryTrait : BmicTraitRow<0x92, _PASS_THROUGH_SPECIAL_INQUIRY, convertPassThroughSpecialInquiryByteOrder> {};
struct IdentifyPhysicalDriveTrait : BmicTraitRow<0x15, _PHYSICAL_DRIVE_STATUS, convertPhysicalDriveStatusByteOrder> {};
// SenseMNPStatistics uses this row with N = 0, so the parameter is never byte-swapped. Drive
// 0x0105 travels as 0x05 in bits 24-31 and 0x01 in the flag byte.
struct SenseMNPStatisticsTrait : BmicTraitRow<0xA0, _SENSE_MNP_STATISTICS, convertSenseMnpStatisticsByteOrder> {};
struct IdentifyLogicalDriveTrait : BmicTraitRow<0x10, _IDENTIFY_LOGICAL_DRIVE, convertIdentifyLogicalDriveByteOrder> {};
struct SenseLogicalDriveStatusTrait : BmicTraitRow<0x12, _LOGICAL_DRIVE_STATUS, convertLogicalDriveStatusByteOrder> {};
struct SenseLogicalDriveConfigurationTrait : BmicTraitRow<0x50, _LOGICAL_DRIVE_CONFIG, convertLogicalDriveConfigByteOrder> {};
struct SetLogicalDriveConfigurationTrait : BmicTraitRow<0x51, _LOGICAL_DRIVE_CONFIG, convertLogicalDriveConfigByteOrder> {};
struct SenseOriginalLogicalDriveConfigurationTrait : BmicTraitRow<0x55, _LOGICAL_DRIVE_CONFIG, convertLogicalDriveConfigByteOrder> {};
struct MirrorDrivePairInfoTrait : BmicTraitRow<0x5D, _MIRROR_DRIVE_PAIR_INFO, keepByteOrder> {};
struct ReadLogicalDriveTrait : BmicTraitRow<0x20, _READ_WRITE_BUFFER, keepByteOrder> {};
struct WriteLogicalDriveTrait : BmicTraitRow<0x30, _READ_WRITE_BUFFER, keepByteOrder> {};
// clang-format on
