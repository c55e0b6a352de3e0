#include "core/DeviceComposite.h"

namespace Core {

namespace {

void clearAssociationsBelow(Device &device)
{
    for (DeviceList::iterator it = device.BeginChildren(); it != device.EndChildren(); ++it) {
        (*it)->ClearAssociations();
        clearAssociationsBelow(**it);
    }
}

} // namespace

DeviceComposite::~DeviceComposite()
{
    clearAssociationsBelow(*this);
    // A child that lives on elsewhere (a flash target, a finder's result) must not keep the
    // address of this device as its parent.
    OrphanChildren();
}

bool DeviceComposite::AddChild(DevicePtr child)
{
    children_.push_back(child);
    return true;
}

DeviceList::iterator DeviceComposite::RemoveChild(DevicePtr child)
{
    DeviceList::iterator found = Common::find(children_.begin(), children_.end(), child);
    return found == children_.end() ? found : children_.erase(found);
}

} // namespace Core
