/*
 * Models a controller's partner as a tree device without any state of its own: type alone decides
 * sameness, and the id hangs a fixed suffix on the parent's.
 */
#include "schema/PairedController.h"

#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

PairedController::PairedController()
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PAIRED_CONTROLLER));
}

// Only the CloneableInherit part is copied; the forwarding base starts default-constructed.
PairedController::PairedController(const PairedController &other)
    : CloneableInherit(other), BMICForwardDevice(), DeviceOperationRegistry(), LocalStaticAllocator()
{
}

PairedController::~PairedController() = default;

bool PairedController::IsSameDevice(Core::Device *other)
{
    return dynamic_cast<PairedController *>(other) != nullptr;
}

void PairedController::UpdateFrom(Core::DevicePtr)
{
    // The type set by the constructor goes too, until the merge supplies it again.
    ClearAttributes();
}

Common::string PairedController::BuildUniqueId()
{
    return UniqueIdBelowParent(*this, ",PC:0", Common::string());
}

Core::OperationReturn PairedController::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
