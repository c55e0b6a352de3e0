/*
 * Turns a boot device type code into its name, through a map filled from a constant table.
 */
#include "operations/settings/BootDeviceTypeNames.h"

#include "operations/settings/BootVocabulary.h"

#include "foundation/Map.h"

namespace Collection {

namespace {

struct TypeName {
    unsigned char code;
    const char *name;
};

// Codes 6 and 128 share one name, so a name does not lead back to a single code.
constexpr TypeName typeNames[] = {
    {0, ATTR_VALUE_BOOT_DEVICE_ORDER_RESERVED}, {1, ATTR_VALUE_BOOT_DEVICE_ORDER_FLOPPY},
    {2, ATTR_VALUE_BOOT_DEVICE_ORDER_HD},       {3, ATTR_VALUE_BOOT_DEVICE_ORDER_CDROM},
    {4, ATTR_VALUE_BOOT_DEVICE_ORDER_PCMCIA},   {5, ATTR_VALUE_BOOT_DEVICE_ORDER_USB},
    {6, ATTR_VALUE_BOOT_DEVICE_ORDER_PXE},      {16, ATTR_VALUE_BOOT_DEVICE_ORDER_ZOVCONTROLLER},
    {128, ATTR_VALUE_BOOT_DEVICE_ORDER_PXE},    {255, ATTR_VALUE_BOOT_DEVICE_ORDER_UNKNOWN_DEVICE},
};

Common::map<unsigned char, Common::istring> &names()
{
    static Common::map<unsigned char, Common::istring> map;
    // Filled on the first call. NameOf reaches the map only through here, so a lookup cannot add a
    // code before the table is in.
    if (map.empty())
        for (const TypeName &entry : typeNames)
            map[entry.code] = entry.name;
    return map;
}

} // namespace

Common::istring BootDeviceTypeNames::NameOf(unsigned char code)
{
    // The index operator inserts an empty name for an unlisted code such as 7, so a lookup can
    // change the shared map.
    return names()[code];
}

} // namespace Collection
