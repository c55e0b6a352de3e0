#pragma once

#include "core/AttributeValue.h"

namespace Core {

class AttributeSource;

// What receives named attributes: devices, results, filter answers and capabilities.
class AttributeSubscriber {
public:
    virtual ~AttributeSubscriber() = default;
    virtual void SetAttribute(const Attribute &attribute) = 0;
    // The number of attributes removed.
    virtual unsigned RemoveAttribute(const Common::string &name) = 0;

    // Every attribute of the source, in its name order, through SetAttribute: names this
    // subscriber already holds take the new values, its other names stay.
    void SetAttributes(const AttributeSource &source);
};

} // namespace Core
