/*
 * Holds one mask type and two name lists in file-local variables and answers admission questions
 * from them. A writer calls Replace first and adds names afterwards, because Replace empties both
 * lists. Both admission tests go through isAdmitted, which combines the shared type with the list
 * it is handed.
 */
#include "operations/discovery/switches/DiscoveryMask.h"

#include "operations/discovery/switches/SwitchVocabulary.h"

namespace {

Common::string discoveryMaskType(ATTR_VALUE_MASK_TYPE_DISABLED);
Common::StringList discoveryMaskControllerNames(false);
Common::StringList discoveryMaskStorageSystemNames(false);

bool isAdmitted(const Common::StringList &listed, const Common::string &name)
{
    // With only name A listed, ENABLED admits A and refuses B, while DISABLED refuses A and admits
    // B; with an empty list ENABLED admits nothing.
    if (discoveryMaskType == ATTR_VALUE_MASK_TYPE_ENABLED)
        return listed.contains(name);
    if (discoveryMaskType == ATTR_VALUE_MASK_TYPE_DISABLED)
        return !listed.contains(name);
    return false;
}

} // namespace

void DiscoveryMask::Replace(const Common::string &type)
{
    discoveryMaskType = type;
    discoveryMaskControllerNames.clear();
    discoveryMaskStorageSystemNames.clear();
}

void DiscoveryMask::AddControllerName(const Common::string &name)
{
    discoveryMaskControllerNames.add(name);
}

void DiscoveryMask::AddStorageSystemName(const Common::string &name)
{
    discoveryMaskStorageSystemNames.add(name);
}

const Common::string &DiscoveryMask::Type()
{
    return discoveryMaskType;
}

const Common::StringList &DiscoveryMask::ControllerNames()
{
    return discoveryMaskControllerNames;
}

const Common::StringList &DiscoveryMask::StorageSystemNames()
{
    return discoveryMaskStorageSystemNames;
}

bool isControllerNameDiscoveryAllowed(const Common::string &name)
{
    return isAdmitted(discoveryMaskControllerNames, name);
}

bool isStorageSystemNameDiscoveryAllowed(const Common::string &name)
{
    return isAdmitted(discoveryMaskStorageSystemNames, name);
}
