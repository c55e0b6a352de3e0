#pragma once

#include "foundation/String.h"
#include "foundation/StringList.h"

// Which controllers and storage systems discovery may add to the tree, by the names that the
// identification tables give them (never by serial number or location). One mask for the
// process: ATTR_VALUE_MASK_TYPE_DISABLED with empty lists at start, so every name is admitted,
// until the allowed-controller-discovery write replaces it whole. ENABLED admits the listed names
// only, DISABLED all but the listed ones, any other type text nothing. Each list holds a name
// once. No lock of its own: its writer and its readers run under the device tree lock.
class DiscoveryMask {
public:
    // A new mask type with both lists emptied; the text is stored as given, unchecked.
    static void Replace(const Common::string &type);
    static void AddControllerName(const Common::string &name);
    static void AddStorageSystemName(const Common::string &name);

    static const Common::string &Type();
    static const Common::StringList &ControllerNames();
    static const Common::StringList &StorageSystemNames();
};

// The admission tests; names compare exactly, case included.
bool isControllerNameDiscoveryAllowed(const Common::string &name);
bool isStorageSystemNameDiscoveryAllowed(const Common::string &name);
