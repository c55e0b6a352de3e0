#pragma once

#include "foundation/Map.h"
#include "foundation/SharedPtr.h"
#include "foundation/String.h"

namespace Core {

// Texts shared by the operations that one reenumeration performs. A reenumeration makes one of
// kind 1 holding ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID, so a discover operation can tell whether
// the reenumeration started on the device it visits; offered operations carry the process-wide
// default of kind 0, which holds nothing.
class ReenumerateContext {
public:
    explicit ReenumerateContext(int kind) : kind_(kind) {}

    int GetKind() const { return kind_; }
    void Set(const Common::string &key, const Common::string &text);
    bool Has(const Common::string &key) const;
    // The empty text when the key is absent.
    Common::string Get(const Common::string &key) const;

private:
    int kind_;
    Common::map<Common::string, Common::string> texts_;
};

using ReenumerateContextPtr = Common::shared_ptr<ReenumerateContext>;

// The process-wide default context.
ReenumerateContextPtr defaultReenumerateContext();

} // namespace Core
