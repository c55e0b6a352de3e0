#pragma once

#include "commands/PhysicalDriveMap.h"
#include "core/Device.h"
#include "core/FilterReturn.h"
#include "foundation/Map.h"

#include <cstdint>

namespace Operations {

// Where physical-drive and tape discovery put a device number: on a drive cage only the numbers
// in the cage map, on an array controller or storage system only those outside it, elsewhere none.
bool PlacedHere(Core::Device &visited, const PhysicalDriveMap &cages, unsigned number);

// The availability of the drive and tape discoveries: not on an array controller that is not
// local; always on drive cages and storage systems.
Core::FilterReturn LocalControllersOnly(const Core::DevicePtr &device);

// The library's drives of one class (physical 0x8005 or tape 0x8007) below a controller's
// library handle, by library number: the drive number itself on a controller that addresses its
// drives by enclosure, else the number + 128. The first object with a number wins.
class LibraryDrives {
public:
    LibraryDrives(const Core::DevicePtr &controller, uint32_t driveClass, bool enclosureAddressing);

    uint32_t libraryNumber(unsigned number) const { return enclosureAddressing_ ? number : number + 128u; }
    // Null when the library lists none.
    void *handleOf(unsigned number) const;

private:
    bool enclosureAddressing_;
    Common::map<uint32_t, void *> handles_;
};

} // namespace Operations
