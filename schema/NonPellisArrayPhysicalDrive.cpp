/*
 * Represents a physical drive reached through a SCSI and an Ostrel facet on one handle. Both the
 * comparison and the unique id are built from identity_, and Accept passes the drive to a visitor
 * by its concrete type.
 */
#include "schema/NonPellisArrayPhysicalDrive.h"

#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

NonPellisArrayPhysicalDrive::NonPellisArrayPhysicalDrive(const OstrelDeviceRecord &record)
    : ConcreteSCSIDevice(record.handle), ConcreteOstrelDevice(record.handle)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_NON_PELLISARRAY_PHYSICAL_DRIVE));
}

// The copy takes over both facets and the identity, but the registry and allocator bases are
// default-constructed.
NonPellisArrayPhysicalDrive::NonPellisArrayPhysicalDrive(const NonPellisArrayPhysicalDrive &other)
    : CloneableInherit(other),
      ConcreteSCSIDevice(other),
      ConcreteOstrelDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      identity_(other.identity_)
{
}

NonPellisArrayPhysicalDrive::~NonPellisArrayPhysicalDrive() = default;

bool NonPellisArrayPhysicalDrive::IsSameDevice(Core::Device *other)
{
    auto *drive = dynamic_cast<NonPellisArrayPhysicalDrive *>(other);
    return drive != nullptr && drive->identity_ == identity_;
}

void NonPellisArrayPhysicalDrive::UpdateFrom(Core::DevicePtr)
{
    ClearAttributes();
    // Private attributes go as well, unlike in NonPellisArrayController, so nothing cached there
    // outlasts an update.
    ClearPrivateAttributes();
}

Common::string NonPellisArrayPhysicalDrive::BuildUniqueId()
{
    return "NONZQPD:" + identity_;
}

Core::OperationReturn NonPellisArrayPhysicalDrive::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
