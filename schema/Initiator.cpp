/*
 * Represents a host connection whose constructor publishes the initiator id as an attribute; the
 * match and the unique id then read that attribute.
 */
#include "schema/Initiator.h"

#include "schema/AttributeIdentity.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

Initiator::Initiator(const Common::string &initiatorId) : initiatorId_(initiatorId)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_INITIATOR));
    SetAttribute(Core::Attribute(ATTR_NAME_INITIATOR_ID, initiatorId_));
}

// The copied attributes carry the identity; the forwarding bases start anew.
Initiator::Initiator(const Initiator &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      SCSIForwardDevice(),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      initiatorId_(other.initiatorId_)
{
}

Initiator::~Initiator() = default;

bool Initiator::IsSameDevice(Core::Device *other)
{
    // The field plays no part here, so changing the published attribute changes what this device
    // matches.
    return sameTypeAndKey(*this, other, ATTR_VALUE_TYPE_INITIATOR, ATTR_NAME_INITIATOR_ID);
}

Common::string Initiator::BuildUniqueId()
{
    return UniqueIdBelowController(*this, ",I:", GetAttribute(ATTR_NAME_INITIATOR_ID));
}

Core::OperationReturn Initiator::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
