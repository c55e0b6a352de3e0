/*
 * Represents an unusable controller by a key alone, which serves as both its identity and its
 * unique id.
 */
#include "schema/FailedArrayController.h"

#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

FailedArrayController::FailedArrayController(const Common::string &key) : key_(key)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER));
}

FailedArrayController::FailedArrayController(const FailedArrayController &other)
    : CloneableInherit(other), DeviceOperationRegistry(), LocalStaticAllocator(), key_(other.key_)
{
}

FailedArrayController::~FailedArrayController() = default;

// The key is not published as an attribute, so the comparison needs the cast to reach it.
bool FailedArrayController::IsSameDevice(Core::Device *other)
{
    auto *controller = dynamic_cast<FailedArrayController *>(other);
    return controller != nullptr && controller->key_ == key_;
}

Common::string FailedArrayController::BuildUniqueId()
{
    // The id has no parent part: key 12 gives FAC:12.
    return "FAC:" + key_;
}

Core::OperationReturn FailedArrayController::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
