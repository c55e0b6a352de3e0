#pragma once

#include "commands/DriveMapTemplateBase.h"
#include "transport/BMICDevice.h"

#include <cstdint>

// A bitmap of physical drives. Legacy: the 128-drive field of S128 bytes at O128, byte for byte;
// the 32-drive field of S32 bytes at O32 is never read. Extended: (maximum + 7) / 8 bytes at the
// position held in the W-byte field at P. A store always zeroes the 32-drive field, and in the
// extended layout the 128-drive field too.
template <class T, uint32_t O32, uint32_t S32, uint32_t O128, uint32_t S128, uint32_t P, uint8_t W>
class PhysicalDriveDriveMapTemplate3 : public DriveMapTemplateBase<T> {
    using Base = DriveMapTemplateBase<T>;

public:
    explicit PhysicalDriveDriveMapTemplate3(BMICDevice &device) : Base(layoutFor(device)) {}
    PhysicalDriveDriveMapTemplate3(BMICDevice &device, const T &payload) : Base(layoutFor(device), payload) {}
    PhysicalDriveDriveMapTemplate3(BMICDevice &device, const DriveMap &other) : Base(layoutFor(device), other) {}

    void ClearUnusedAreas(unsigned char *payload, uint32_t payloadLength) const override
    {
        Base::ZeroArea(payload, payloadLength, O32, S32);
        if (this->IsExtended()) {
            Base::ZeroArea(payload, payloadLength, O128, S128);
        }
    }

private:
    static typename Base::Layout layoutFor(BMICDevice &device)
    {
        if (usesLegacyLayout(device, DriveKind::physical)) {
            return {O128, S128, false, 0};
        }
        return {P, bitmapBytesFor(device.getMaxPhysicalDrives()), false, W};
    }
};
