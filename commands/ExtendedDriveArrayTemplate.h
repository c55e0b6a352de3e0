#pragma once

#include "commands/DriveMapTemplateBase.h"
#include "transport/BMICDevice.h"

#include <cstdint>
#include <type_traits>

// One element of Width bytes per drive of the kind, in the extended layout only: Width x maximum
// bytes at the position held in the W-byte field at P. A controller of the legacy layout has no
// such field, and the array stays empty.
template <class T, DriveKind Kind, uint32_t Width, uint32_t P, uint8_t W>
class ExtendedDriveArrayTemplate : public DriveMapTemplateBase<T> {
    using Base = DriveMapTemplateBase<T>;
    using Element = std::conditional_t<Width == 1, unsigned char, uint16_t>;
    static_assert(Width == 1 || Width == 2);

public:
    ExtendedDriveArrayTemplate(BMICDevice &device, const T &payload) : Base(layoutFor(device), payload) {}

    uint32_t BitCount() const override { return this->ByteLength() / Width; }

    void ClearUnusedAreas(unsigned char *, uint32_t) const override {}

    // Drive i's element; 0 beyond the array.
    Element operator[](uint32_t i) const { return static_cast<Element>(this->ElementAt(i, Width)); }
    void Set(uint32_t i, Element value) { this->SetElementAt(i, Width, value); }

private:
    static typename Base::Layout layoutFor(BMICDevice &device)
    {
        if (usesLegacyLayout(device, Kind)) {
            return {0, 0, false, 0};
        }
        return {P, Width * maximumDrives(device, Kind), false, W};
    }
};

// One byte per physical drive.
template <class T, uint32_t P, uint8_t W>
using PhysicalDriveByteArrayTemplate1 = ExtendedDriveArrayTemplate<T, DriveKind::physical, 1, P, W>;
// One 16-bit element per logical drive.
template <class T, uint32_t P, uint8_t W>
using LogicalDriveWordArrayTemplate1 = ExtendedDriveArrayTemplate<T, DriveKind::logical, 2, P, W>;
// One 16-bit element per physical drive.
template <class T, uint32_t P, uint8_t W>
using PhysicalDriveWordArrayTemplate1 = ExtendedDriveArrayTemplate<T, DriveKind::physical, 2, P, W>;
