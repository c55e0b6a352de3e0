#pragma once

#include <cstdint>

// The BMIC opcodes the command cache knows by name: the sense commands whose recorded replies it
// refreshes or edits, the writes it simulates, and the writes it lets pass while nothing is
// pending.
namespace CacheOpcode {
enum : uint8_t {
    IdentifyLogicalDrive = 0x10,
    IdentifyController = 0x11,
    SenseLogicalDriveStatus = 0x12,
    IdentifyPhysicalDrive = 0x15,
    ReadLogicalDrive = 0x20,
    WriteLogicalDrive = 0x30,
    SoftResetController = 0x40,
    SenseLogicalDriveConfiguration = 0x50,
    SetLogicalDriveConfiguration = 0x51,
    BypassVolumeState = 0x52,
    ChangeLogicalDriveConfiguration = 0x54,
    ReorderLogicalDrive = 0x56,
    LabelLogicalDrive = 0x57,
    JoinSplitLogicalDrive = 0x5E,
    SetSurfaceAnalysisDelay = 0x60,
    SetMNPDelay = 0x62,
    SetControllerParameters = 0x63,
    SenseControllerParameters = 0x64,
    SenseSurfaceStatus = 0x70,
    SenseMNPStatus = 0x72,
    PassingWrite74 = 0x74,
    SetRedundantParameter = 0x81,
    SenseRedundantParameter = 0x82,
    DisableOtherController = 0x89,
    PauseBackgroundActivity = 0x98,
    ResumeBackgroundActivity = 0x99,
    SetControllerCacheConfigStatus = 0xC0,
    SenseControllerCacheConfigStatus = 0xC1,
    FlushDisableCache = 0xC2,
    CollectBuffer = 0xD2,
    FreeCollectedBuffer = 0xD3,
    WriteServerName = 0xD6,
    ReadServerName = 0xD7,
    AcceptMediaExchange = 0xE0,
    EraseDrive = 0xE4,
    PassingWriteF1 = 0xF1,
    FlashControllerFirmware = 0xF7,
};
} // namespace CacheOpcode
