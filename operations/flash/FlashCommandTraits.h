#pragma once

#include "commands/BmicTrait.h"
#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Payloads.h"

// The BMIC commands of the controller flash and maintenance operations. None of their records has
// a total-length field, so no sense of this family probes for a longer reply. The image records
// are plain byte arrays: callers pass exactly the bytes to send, and they go out as given. The
// no-data commands keep the 512-byte placeholder that is never sent.
//
// Each of them changes the controller, so each is a write row, but the NVRAM pass-through, which
// reads as often as it writes (a write carries its data out, and counts as such).
//
// Opcode 0x6C serves the cache-module flash and the drive-carrier flash alike; the two traits
// stay distinct types and differ in their record, so each keeps its own default transfer size.

// clang-format off
struct FreeCollectedBufferTrait : BmicWriteTraitRow<0xD3, _NO_PAYLOAD, keepByteOrder> {};
struct CollectBufferTrait : BmicWriteTraitRow<0xD2, _COLLECT_BUFFER_PAYLOAD, keepByteOrder> {};
struct FlashControllerFirmwareTrait : BmicWriteTraitRow<0xF7, _NO_PAYLOAD, keepByteOrder> {};
struct NVRAMPassThroughTrait : BmicTraitRow<0x46, _NVRAM_PASS_THROUGH_PAYLOAD, keepByteOrder> {};
struct FlashFBWCTrait : BmicWriteTraitRow<0x6C, _FLASH_FBWC_PAYLOAD, keepByteOrder> {};
struct ToggleActiveRomTrait : BmicWriteTraitRow<0xFC, _NO_PAYLOAD, keepByteOrder> {};
struct SoftResetControllerTrait : BmicWriteTraitRow<0x40, _NO_PAYLOAD, keepByteOrder> {};
struct FlashDrivePellisCarrierTrait : BmicWriteTraitRow<0x6C, _FLASH_DRIVE_PELLIS_CARRIER_PAYLOAD, keepByteOrder> {};
// clang-format on
