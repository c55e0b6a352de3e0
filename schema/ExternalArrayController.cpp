/*
 * Represents a controller reached through a pass-through target. The match compares LUN addresses,
 * while the published number and the unique id use just one byte of the address.
 */
#include "schema/ExternalArrayController.h"

#include "core/UniqueIdTag.h"
#include "foundation/NumberText.h"
#include "schema/LunAddress.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

ExternalArrayController::ExternalArrayController(const OSTREL_PASSTHRU_TARGET &target) : ConcretePassThruDevice(target)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER));
    SetAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(GetTargetNumber())));
}

// Copies the target too, because both the match and the number read it; the forwarding base starts
// anew.
ExternalArrayController::ExternalArrayController(const ExternalArrayController &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      ConcretePassThruDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator()
{
}

ExternalArrayController::~ExternalArrayController() = default;

bool ExternalArrayController::IsSameDevice(Core::Device *other)
{
    auto *controller = dynamic_cast<ExternalArrayController *>(other);
    // Two addresses that both hold 3 in byte 4 but differ in another byte are different devices
    // here, though both are numbered 3.
    return controller != nullptr && sameLunAddress(getTarget(), controller->getTarget());
}

Common::string ExternalArrayController::BuildUniqueId()
{
    return UniqueIdBelowController(*this, Core::UniqueIdTag::kExternalController, Common::toString(GetTargetNumber()));
}

Core::OperationReturn ExternalArrayController::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
