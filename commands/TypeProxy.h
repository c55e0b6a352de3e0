#pragma once

#include "foundation/String.h"

#include <cstdint>

// Turns the bytes of a payload field of one type text into text and back. Proxies are registered
// by type text in the TypeProxyRegistry; a field whose type has none is shown by a HexTypeProxy.
class TypeProxy {
public:
    explicit TypeProxy(const Common::string &typeName) : typeName_(typeName) {}
    virtual ~TypeProxy() = default;

    const Common::string &typeName() const { return typeName_; }

    virtual void toText(const void *bytes, uint32_t count, Common::string &text) const = 0;
    virtual void fromText(void *bytes, uint32_t count, const Common::string &text) const = 0;

private:
    Common::string typeName_;
};
