#pragma once

#include "commands/DriveMapTemplateBase.h"
#include "transport/BMICDevice.h"

#include <cstdint>

// One element per physical drive: a byte in the legacy 128-drive field of S128 bytes at O128
// (the 32-drive field at O32 is never read), a 16-bit value in the extended layout (2 x maximum
// bytes at the position held in the W-byte field at P). A store always zeroes the 32-drive field,
// and in the extended layout the 128-drive field too.
template <class T, uint32_t O32, uint32_t S32, uint32_t O128, uint32_t S128, uint32_t P, uint8_t W>
class PhysicalDriveByteByteWordArrayTemplate3 : public DriveMapTemplateBase<T> {
    using Base = DriveMapTemplateBase<T>;

public:
    PhysicalDriveByteByteWordArrayTemplate3(BMICDevice &device, const T &payload) : Base(layoutFor(device), payload) {}

    uint32_t BitCount() const override { return this->ByteLength() / elementWidth(); }

    void ClearUnusedAreas(unsigned char *payload, uint32_t payloadLength) const override
    {
        Base::ZeroArea(payload, payloadLength, O32, S32);
        if (this->IsExtended()) {
            Base::ZeroArea(payload, payloadLength, O128, S128);
        }
    }

    // Element i, a legacy byte widened; 0 beyond the array.
    uint16_t operator[](uint32_t i) const { return static_cast<uint16_t>(this->ElementAt(i, elementWidth())); }
    void Set(uint32_t i, uint16_t value) { this->SetElementAt(i, elementWidth(), value); }

private:
    uint32_t elementWidth() const { return this->IsExtended() ? 2 : 1; }

    static typename Base::Layout layoutFor(BMICDevice &device)
    {
        if (usesLegacyLayout(device, DriveKind::physical)) {
            return {O128, S128, false, 0};
        }
        return {P, 2u * device.getMaxPhysicalDrives(), false, W};
    }
};
