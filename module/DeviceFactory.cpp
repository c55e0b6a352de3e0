#include "module/DeviceFactory.h"

#include "schema/ModRoot.h"

namespace Core {

DevicePtr DeviceFactory::GetRoot()
{
    static DevicePtr root;
    if (root.get() == nullptr) {
        root = (new Schema::ModRoot())->GetSharedThis();
        // Its own read and association operations and its write operations; the full discovery
        // is the caller's reenumeration.
        root->Refresh();
    }
    return root;
}

} // namespace Core
