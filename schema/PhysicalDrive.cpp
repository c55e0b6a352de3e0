/*
 * Keeps a drive's device number in two places, a member that decides sameness and an attribute
 * from which the unique id is built. An update clears the attributes but leaves the member, so the
 * drive can still be matched while its attributes are refilled.
 */
#include "schema/PhysicalDrive.h"

#include "core/UniqueIdTag.h"
#include "foundation/NumberText.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

namespace {

// Indexed directly by the drive type code, so the order of the entries matters.
const char *const driveTypes[] = {ATTR_VALUE_DRIVE_TYPE_DATA, ATTR_VALUE_DRIVE_TYPE_SPARE,
                                  ATTR_VALUE_DRIVE_TYPE_UNASSIGNED};

} // namespace

PhysicalDrive::PhysicalDrive(const OstrelDeviceRecord &record, const unsigned short &deviceNumber, const int &driveType)
    : ConcreteSCSIDevice(record.handle), deviceNumber_(deviceNumber)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    SetAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(deviceNumber_)));
    // Keeps the index inside the table: 2 picks the last entry, while 3 or -1 publishes nothing.
    if (driveType >= 0 && driveType < 3)
        SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_TYPE, driveTypes[driveType]));
}

PhysicalDrive::PhysicalDrive(const PhysicalDrive &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      ConcreteSCSIDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      deviceNumber_(other.deviceNumber_)
{
}

PhysicalDrive::~PhysicalDrive() = default;

bool PhysicalDrive::IsSameDevice(Core::Device *other)
{
    auto *drive = dynamic_cast<PhysicalDrive *>(other);
    return drive != nullptr && drive->deviceNumber_ == deviceNumber_;
}

void PhysicalDrive::UpdateFrom(Core::DevicePtr)
{
    // This drops the device number attribute as well, which BuildUniqueId reads, so an id built
    // before the merge refills it would lack the number.
    ClearAttributes();
    ClearPrivateAttributes();
}

Common::string PhysicalDrive::BuildUniqueId()
{
    return UniqueIdBelowController(*this, Core::UniqueIdTag::kPhysicalDrive, GetAttribute(ATTR_NAME_DEVICE_NUMBER));
}

Core::OperationReturn PhysicalDrive::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
