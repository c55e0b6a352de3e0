/*
 * Appends and erases the shared pointers an association holds; removal goes by pointer, so an
 * equal device held as another object stays.
 */
#include "core/DeviceAssociation.h"

namespace Core {

bool DeviceAssociation::AddDevice(DevicePtr device)
{
    devices_.push_back(device);
    return true;
}

DeviceList::iterator DeviceAssociation::RemoveDevice(DevicePtr device)
{
    DeviceList::iterator found = Common::find(devices_.begin(), devices_.end(), device);
    return found == devices_.end() ? found : devices_.erase(found);
}

} // namespace Core
