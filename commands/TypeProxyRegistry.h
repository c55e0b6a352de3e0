#pragma once

#include "commands/TypeProxy.h"
#include "foundation/SharedPtr.h"

// The process-wide list of type proxies, one per type text. Nothing in the library adds one, so
// every field is shown as raw bytes unless a user of the library registers a proxy for its type.
class TypeProxyRegistry {
public:
    // Appends the proxy unless one with an equal type text is registered already.
    static void add(const Common::shared_ptr<TypeProxy> &proxy);
    // The first proxy whose type text equals the given one exactly, or an empty pointer.
    static Common::shared_ptr<TypeProxy> find(const Common::string &typeName);

    // Tests only, never the product: every proxy forgotten.
    static void clearForTests();
};
