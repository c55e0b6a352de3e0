#pragma once

#include "commands/DriveMapTemplateBase.h"
#include "transport/BMICDevice.h"

#include <algorithm>
#include <cstdint>

// One byte per physical drive. Legacy: the first maximum-count bytes (at most S) of the field at
// O. Extended: the maximum count of bytes at the position held in the W-byte field at P. A legacy
// payload that carries an extended area as well receives the bytes in both places.
template <class T, uint32_t O, uint32_t S, uint32_t P, uint8_t W>
class PhysicalDriveByteArrayTemplate2 : public DriveMapTemplateBase<T> {
    using Base = DriveMapTemplateBase<T>;

public:
    PhysicalDriveByteArrayTemplate2(BMICDevice &device, const T &payload) : Base(layoutFor(device), payload) {}

    uint32_t BitCount() const override { return this->ByteLength(); }

    // Extended: zeroes the legacy field. Legacy: zeroes the map's length at the extended area,
    // when the payload has one.
    void ClearUnusedAreas(unsigned char *payload, uint32_t payloadLength) const override
    {
        if (this->IsExtended()) {
            Base::ZeroArea(payload, payloadLength, O, S);
            return;
        }
        const uint64_t position = extendedPosition(payload, payloadLength);
        if (position != 0) {
            Base::ZeroArea(payload, payloadLength, position, this->ByteLength());
        }
    }

    void Store(T &payload) const override
    {
        unsigned char *bytes = Base::bytesOf(payload);
        const uint32_t length = payload.length();
        ClearUnusedAreas(bytes, length);
        const uint64_t position = extendedPosition(bytes, length);
        if (position != 0 && Base::Fits(position, this->ByteLength(), length)) {
            this->CopyTo(bytes + position);
        }
        if (!this->IsExtended() && Base::Fits(O, this->ByteLength(), length)) {
            this->CopyTo(bytes + O);
        }
    }

    // Drive i's byte; 0 beyond the array.
    unsigned char operator[](uint32_t i) const { return static_cast<unsigned char>(this->ElementAt(i, 1)); }
    void Set(uint32_t i, unsigned char value) { this->SetElementAt(i, 1, value); }

private:
    static typename Base::Layout layoutFor(BMICDevice &device)
    {
        const uint32_t count = device.getMaxPhysicalDrives();
        if (usesLegacyLayout(device, DriveKind::physical)) {
            return {O, std::min(count, S), false, 0};
        }
        return {P, count, false, W};
    }

    // The extended area's position, 0 when the payload has none or the field is unreadable.
    static uint64_t extendedPosition(const unsigned char *payload, uint32_t payloadLength)
    {
        return Base::ReadInteger(payload, payloadLength, P, W).value_or(0);
    }
};
