#pragma once

#include "commands/DriveMapTemplateBase.h"
#include "transport/BMICDevice.h"

#include <cstdint>

// One 32-bit element per logical drive: the legacy field of S bytes at O, or in the extended
// layout 4 x maximum bytes at the position held in the W-byte field at P, whose store zeroes the
// legacy field.
template <class T, uint32_t O, uint32_t S, uint32_t P, uint8_t W>
class LogicalDriveDWordArrayTemplate2 : public DriveMapTemplateBase<T> {
    using Base = DriveMapTemplateBase<T>;

public:
    LogicalDriveDWordArrayTemplate2(BMICDevice &device, const T &payload) : Base(layoutFor(device), payload) {}

    uint32_t BitCount() const override { return this->ByteLength() / 4; }

    void ClearUnusedAreas(unsigned char *payload, uint32_t payloadLength) const override
    {
        if (this->IsExtended()) {
            Base::ZeroArea(payload, payloadLength, O, S);
        }
    }

    // Element i; 0 beyond the array.
    uint32_t operator[](uint32_t i) const { return static_cast<uint32_t>(this->ElementAt(i, 4)); }
    void Set(uint32_t i, uint32_t value) { this->SetElementAt(i, 4, value); }

private:
    static typename Base::Layout layoutFor(BMICDevice &device)
    {
        if (usesLegacyLayout(device, DriveKind::logical)) {
            return {O, S, false, 0};
        }
        return {P, 4u * device.getMaxLogicalDrives(), false, W};
    }
};
