/*
 * Represents a storage controller that is known by its identity text alone. The constructor gives
 * both transport facets the same handle, and equality and the unique id both rest on identity_,
 * not on the handle.
 */
#include "schema/NonPellisArrayController.h"

#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

NonPellisArrayController::NonPellisArrayController(const OstrelDeviceRecord &record, const Common::string &identity)
    : ConcreteOstrelDevice(record.handle), ConcreteSCSIDevice(record.handle), identity_(identity)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_NON_PELLISARRAY_CONTROLLER));
}

// The registry and allocator bases start fresh in a copy, while the identity goes along, so a copy
// still matches its source.
NonPellisArrayController::NonPellisArrayController(const NonPellisArrayController &other)
    : CloneableInherit(other),
      ConcreteOstrelDevice(other),
      ConcreteSCSIDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      identity_(other.identity_)
{
}

NonPellisArrayController::~NonPellisArrayController() = default;

bool NonPellisArrayController::IsSameDevice(Core::Device *other)
{
    auto *controller = dynamic_cast<NonPellisArrayController *>(other);
    return controller != nullptr && controller->identity_ == identity_;
}

// The twin is not read, and identity_ stays, so the unique id survives an update.
void NonPellisArrayController::UpdateFrom(Core::DevicePtr)
{
    ClearAttributes();
}

Common::string NonPellisArrayController::BuildUniqueId()
{
    return "NONZQC:" + identity_;
}

Core::OperationReturn NonPellisArrayController::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
