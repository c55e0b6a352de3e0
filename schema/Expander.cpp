/*
 * Represents an expander through its pass-through target, from which the number, the identity and
 * the unique id are all derived. The target base is built first, so the constructor body can
 * already compute the number it publishes.
 */
#include "schema/Expander.h"

#include "core/UniqueIdTag.h"
#include "foundation/NumberText.h"
#include "schema/LunAddress.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

Expander::Expander(const OSTREL_PASSTHRU_TARGET &target) : ConcretePassThruDevice(target)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_EXPANDER));
    SetAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(GetExpanderNumber())));
}

// The target has to be copied along with the attributes, since the number is read from it on each
// call and not from the published attribute.
Expander::Expander(const Expander &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      ConcretePassThruDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator()
{
}

Expander::~Expander() = default;

unsigned short Expander::GetExpanderNumber() const
{
    return lunAddressNumber(getTarget());
}

bool Expander::IsSameDevice(Core::Device *other)
{
    auto *expander = dynamic_cast<Expander *>(other);
    return expander != nullptr && sameLunAddress(getTarget(), expander->getTarget());
}

Common::string Expander::BuildUniqueId()
{
    return UniqueIdBelowController(*this, Core::UniqueIdTag::kExpander, Common::toString(GetExpanderNumber()));
}

Core::OperationReturn Expander::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
