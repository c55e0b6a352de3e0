#include "module/DeviceFactory.h"
#include "module/DeviceFactoryReset.h"

#include "schema/ModRoot.h"

namespace Core {

namespace {

DevicePtr &processRoot()
{
    static DevicePtr root;
    return root;
}

} // namespace

void DropRootForTests()
{
    processRoot() = DevicePtr();
}

DevicePtr DeviceFactory::GetRoot()
{
    DevicePtr &root = processRoot();
    if (root.get() == nullptr) {
        root = (new Schema::ModRoot())->GetSharedThis();
        // Its own read and association operations and its write operations; the full discovery
        // is the caller's reenumeration.
        root->Refresh();
    }
    return root;
}

} // namespace Core
