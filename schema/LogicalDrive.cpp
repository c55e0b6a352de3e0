/*
 * Represents a logical drive whose number, use by the system, access name and states are kept as
 * attributes, while the library handle sits in the SCSI base. The getters parse those attributes
 * on each call. On rediscovery, IsSameDevice matches by number and UpdateFrom then renews what may
 * have gone stale.
 */
#include "schema/LogicalDrive.h"

#include "core/UniqueIdTag.h"
#include "foundation/NumberText.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

LogicalDrive::LogicalDrive(const unsigned short &driveNumber, const OstrelDeviceRecord &record, const bool &inUseByOS,
                           const Common::string &accessName)
    : ConcreteSCSIDevice(record.handle)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_NUMBER, Common::toString(driveNumber)));
    SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_IN_USE_BY_OS,
                                 inUseByOS ? ATTR_VALUE_DRIVE_IN_USE_BY_OS_TRUE : ATTR_VALUE_DRIVE_IN_USE_BY_OS_FALSE));
    if (!accessName.empty())
        SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_ACCESS_NAME, accessName));
}

LogicalDrive::LogicalDrive(const LogicalDrive &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      ConcreteSCSIDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator()
{
}

LogicalDrive::~LogicalDrive() = default;

unsigned short LogicalDrive::GetDriveNumber() const
{
    return Common::toUInt16(GetAttribute(ATTR_NAME_DRIVE_NUMBER));
}

bool LogicalDrive::IsDriveInUseByOS() const
{
    return HasAttributeValue(ATTR_NAME_DRIVE_IN_USE_BY_OS, ATTR_VALUE_DRIVE_IN_USE_BY_OS_TRUE);
}

void LogicalDrive::AddState(const Common::string &state)
{
    // This list is a local copy, so the new state takes effect only through the SetAttribute
    // below.
    Common::list<Core::AttributeValue> states = GetAttributeValue(ATTR_NAME_STATE).asList();
    states.push_back(Core::AttributeValue(state));
    SetAttribute(Core::Attribute(ATTR_NAME_STATE, Core::AttributeValue(states)));
}

bool LogicalDrive::IsSameDevice(Core::Device *other)
{
    // The numbers are compared as text, so both sides must be written in the same form, as the
    // constructor does.
    return other != nullptr && other->GetAttribute(ATTR_NAME_TYPE) == ATTR_VALUE_TYPE_LOGICAL_DRIVE &&
           other->GetAttribute(ATTR_NAME_DRIVE_NUMBER) == GetAttribute(ATTR_NAME_DRIVE_NUMBER);
}

void LogicalDrive::UpdateFrom(Core::DevicePtr twin)
{
    auto *fresh = dynamic_cast<LogicalDrive *>(twin.get());
    if (fresh == nullptr)
        return;
    // SCSI requests use this handle, so without the change they would still go through the one
    // from the earlier discovery.
    setHandle(fresh->getHandle());
    // Only a vanished name is handled here: merging the twin's attributes cannot remove one that
    // it lacks, and the old name would stay.
    if (!fresh->HasAttribute(ATTR_NAME_DRIVE_ACCESS_NAME))
        RemoveAttribute(ATTR_NAME_DRIVE_ACCESS_NAME);
}

Common::string LogicalDrive::BuildUniqueId()
{
    return UniqueIdBelowController(*this, Core::UniqueIdTag::kLogicalDrive, GetAttribute(ATTR_NAME_DRIVE_NUMBER));
}

Core::OperationReturn LogicalDrive::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
