/*
 * Adds a child through the parent's AddCapability, including its replacement of equal instances.
 */
#include "core/CapabilityPublisher.h"

#include "core/Capability.h"

namespace Core {

void CapabilityPublisher::PublishCapability(CapabilitySubscriber *parent, CapabilityPtr child)
{
    parent->AddCapability(child);
}

} // namespace Core
