/*
 * Represents one phy by a number fixed at construction, which serves as published attribute, as
 * key for comparison and as the last part of the unique id.
 */
#include "schema/Phy.h"

#include "foundation/NumberText.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

Phy::Phy(const unsigned short &phyNumber) : phyNumber_(phyNumber)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHY));
    SetAttribute(Core::Attribute(ATTR_NAME_PHY_NUMBER, Core::AttributeValue(phyNumber_)));
}

Phy::Phy(const Phy &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      phyNumber_(other.phyNumber_)
{
}

Phy::~Phy() = default;

bool Phy::IsSameDevice(Core::Device *other)
{
    auto *phy = dynamic_cast<Phy *>(other);
    // The parent plays no part here: phy 3 of one drive equals phy 3 of another, so compare within
    // one parent.
    return phy != nullptr && phy->phyNumber_ == phyNumber_;
}

Common::string Phy::BuildUniqueId()
{
    return UniqueIdBelowParent(*this, ",PY:", Common::toString(phyNumber_));
}

Core::OperationReturn Phy::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
