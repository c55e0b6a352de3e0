#pragma once

#include "core/AttributeSubscriber.h"
#include "core/PrivateAttributeSubscriber.h"

namespace Core {

// The way operations hand attributes to devices and results. It holds nothing; devices,
// operations, results, filter answers and capabilities derive from it to reach these helpers.
class AttributePublisher {
public:
    virtual ~AttributePublisher() = default;

    // Sets the attribute on the receiver, unless its text is empty and publishEmpty is false; an
    // attribute already there then keeps its old value.
    static void PublishAttribute(AttributeSubscriber &receiver, const Attribute &attribute, bool publishEmpty = false);
    static void PublishAttribute(AttributeSubscriber *receiver, const Attribute &attribute, bool publishEmpty = false);
    // Unconditional: an empty value is stored as empty.
    static void Publish(AttributeSubscriber &receiver, const Attribute &attribute);
    static void Publish(PrivateAttributeSubscriber &receiver, const PrivateAttribute &attribute);
    // The number of attributes the receiver removed.
    static unsigned Unpublish(AttributeSubscriber &receiver, const Common::string &name);
};

} // namespace Core
