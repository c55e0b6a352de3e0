#pragma once

namespace Core {

// Marks an operation that keeps typed data on devices; the handing over itself is
// AttributePublisher::Publish with a private attribute, which every operation already reaches.
class PrivateAttributePublisher {
public:
    virtual ~PrivateAttributePublisher() = default;
};

} // namespace Core
