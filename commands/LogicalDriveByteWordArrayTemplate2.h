#pragma once

#include "commands/DriveMapTemplateBase.h"
#include "foundation/Any.h"
#include "transport/BMICDevice.h"

#include <cstdint>

// One element per logical drive: a byte in the legacy field of S bytes at O, a 16-bit value in the
// extended layout (2 x maximum bytes at the position held in the W-byte field at P), whose store
// zeroes the legacy field.
template <class T, uint32_t O, uint32_t S, uint32_t P, uint8_t W>
class LogicalDriveByteWordArrayTemplate2 : public DriveMapTemplateBase<T> {
    using Base = DriveMapTemplateBase<T>;

public:
    LogicalDriveByteWordArrayTemplate2(BMICDevice &device, const T &payload) : Base(layoutFor(device), payload) {}

    uint32_t BitCount() const override { return this->ByteLength() / elementWidth(); }

    void ClearUnusedAreas(unsigned char *payload, uint32_t payloadLength) const override
    {
        if (this->IsExtended()) {
            Base::ZeroArea(payload, payloadLength, O, S);
        }
    }

    // Element i as an unsigned char (legacy) or an unsigned short (extended); 0 beyond the array.
    Common::Any operator[](uint32_t i) const
    {
        const uint64_t value = this->ElementAt(i, elementWidth());
        if (this->IsExtended()) {
            return Common::Any(static_cast<unsigned short>(value));
        }
        return Common::Any(static_cast<unsigned char>(value));
    }
    // Element i from a 16-bit value, of which the legacy layout keeps the low byte.
    void Set(uint32_t i, uint16_t value) { this->SetElementAt(i, elementWidth(), value); }

private:
    uint32_t elementWidth() const { return this->IsExtended() ? 2 : 1; }

    static typename Base::Layout layoutFor(BMICDevice &device)
    {
        if (usesLegacyLayout(device, DriveKind::logical)) {
            return {O, S, false, 0};
        }
        return {P, 2u * device.getMaxLogicalDrives(), false, W};
    }
};
