/*
 * Keeps the proxies in one list that find searches from the front. Since add looks a type text up
 * first, each text occurs at most once and the earliest registration wins; a later one is dropped
 * silently.
 */
#include "commands/TypeProxyRegistry.h"

#include "foundation/List.h"

namespace {

Common::list<Common::shared_ptr<TypeProxy>> &proxies()
{
    // Built on first use, so a proxy can be added during static initialisation of another source
    // file.
    static Common::list<Common::shared_ptr<TypeProxy>> registered;
    return registered;
}

} // namespace

void TypeProxyRegistry::add(const Common::shared_ptr<TypeProxy> &proxy)
{
    if (find(proxy->typeName()).get() == nullptr) {
        proxies().push_back(proxy);
    }
}

Common::shared_ptr<TypeProxy> TypeProxyRegistry::find(const Common::string &typeName)
{
    for (const Common::shared_ptr<TypeProxy> &proxy : proxies()) {
        if (proxy->typeName() == typeName) {
            return proxy;
        }
    }
    return Common::shared_ptr<TypeProxy>();
}

void TypeProxyRegistry::clearForTests()
{
    proxies().clear();
}
