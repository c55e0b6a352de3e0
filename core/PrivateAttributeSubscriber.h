#pragma once

#include "foundation/Any.h"
#include "foundation/Map.h"
#include "foundation/Pair.h"
#include "foundation/String.h"

namespace Core {

class PrivateAttributeSource;

using PrivateAttribute = Common::pair<Common::string, Common::Any>;
using PrivateAttributeMap = Common::map<Common::string, Common::Any>;

// What receives typed private attributes: a device's second, unpublished attribute map.
class PrivateAttributeSubscriber {
public:
    virtual ~PrivateAttributeSubscriber() = default;
    virtual void SetPrivateAttribute(const PrivateAttribute &attribute) = 0;
    // The number of attributes removed.
    virtual unsigned RemovePrivateAttribute(const Common::string &name) = 0;

    // Every private attribute of the source, in its name order, through SetPrivateAttribute.
    void SetPrivateAttributes(const PrivateAttributeSource &source);
};

} // namespace Core
