#pragma once

#include "commands/DriveMapTemplateBase.h"
#include "transport/BMICDevice.h"

#include <cstdint>

// A bitmap of logical drives. Legacy: the field of S bytes at O, one little-endian integer.
// Extended: (maximum + 7) / 8 bytes at the position held in the W-byte field at P; a store then
// zeroes the legacy field.
template <class T, uint32_t O, uint32_t S, uint32_t P, uint8_t W>
class LogicalDriveDriveMapTemplate2 : public DriveMapTemplateBase<T> {
    using Base = DriveMapTemplateBase<T>;

public:
    // An empty map of the legacy layout.
    LogicalDriveDriveMapTemplate2() : Base(legacyLayout()) {}
    explicit LogicalDriveDriveMapTemplate2(BMICDevice &device) : Base(layoutFor(device)) {}
    LogicalDriveDriveMapTemplate2(BMICDevice &device, const T &payload) : Base(layoutFor(device), payload) {}

    void ClearUnusedAreas(unsigned char *payload, uint32_t payloadLength) const override
    {
        if (this->IsExtended()) {
            Base::ZeroArea(payload, payloadLength, O, S);
        }
    }

private:
    static typename Base::Layout legacyLayout() { return {O, S, true, 0}; }

    static typename Base::Layout layoutFor(BMICDevice &device)
    {
        if (usesLegacyLayout(device, DriveKind::logical)) {
            return legacyLayout();
        }
        return {P, bitmapBytesFor(device.getMaxLogicalDrives()), false, W};
    }
};
