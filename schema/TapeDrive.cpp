/*
 * Gives a tape drive its identity from one number, which the constructor publishes as an attribute
 * and which both the comparison and the unique id use.
 */
#include "schema/TapeDrive.h"

#include "core/UniqueIdTag.h"
#include "foundation/NumberText.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

TapeDrive::TapeDrive(void *handle, unsigned short deviceNumber)
    : ConcreteSCSIDevice(handle), deviceNumber_(deviceNumber)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_TAPE_DRIVE));
    SetAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(deviceNumber_)));
}

// The forwarding, registry and allocator bases start fresh; the SCSI base and the number come from
// the other drive.
TapeDrive::TapeDrive(const TapeDrive &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      ConcreteSCSIDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      deviceNumber_(other.deviceNumber_)
{
}

TapeDrive::~TapeDrive() = default;

bool TapeDrive::IsSameDevice(Core::Device *other)
{
    // Null or a device of another type fails the cast and counts as different. The controller
    // above is not compared.
    auto *drive = dynamic_cast<TapeDrive *>(other);
    return drive != nullptr && drive->deviceNumber_ == deviceNumber_;
}

Common::string TapeDrive::BuildUniqueId()
{
    return UniqueIdBelowController(*this, Core::UniqueIdTag::kTapeDrive, Common::toString(deviceNumber_));
}

Core::OperationReturn TapeDrive::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
