/*
 * Publishes an extent as text attributes and later reads its identity and id back from them, as
 * the class has no fields of its own. The constructor therefore has to set the type and number
 * that IsSameDevice and BuildUniqueId rely on.
 */
#include "schema/DiskExtent.h"

#include "foundation/NumberText.h"
#include "schema/AttributeIdentity.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

DiskExtent::DiskExtent(const unsigned int &number, const uint64_t &offset, const uint64_t &size,
                       const Common::string &mountPoint)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_DISK_EXTENT));
    SetAttribute(Core::Attribute(ATTR_NAME_DISK_EXTENT_NUMBER, Common::toString(number)));
    SetAttribute(
        Core::Attribute(ATTR_NAME_DISK_EXTENT_OFFSET, Common::toString(static_cast<unsigned long long>(offset))));
    SetAttribute(Core::Attribute(ATTR_NAME_DISK_EXTENT_SIZE, Common::toString(static_cast<unsigned long long>(size))));
    if (!mountPoint.empty())
        SetAttribute(Core::Attribute(ATTR_NAME_DISK_EXTENT_MOUNT_POINT, mountPoint));
}

// The base copy carries the attributes; the operation registry and allocator bases are built anew,
// not copied.
DiskExtent::DiskExtent(const DiskExtent &other)
    : CloneableInherit(other), DeviceOperationRegistry(), LocalStaticAllocator()
{
}

DiskExtent::~DiskExtent() = default;

bool DiskExtent::IsSameDevice(Core::Device *other)
{
    // Extent 2 at offset 0 and extent 2 at offset 2048 therefore count as the same device.
    return sameTypeAndKey(*this, other, ATTR_VALUE_TYPE_DISK_EXTENT, ATTR_NAME_DISK_EXTENT_NUMBER);
}

Common::string DiskExtent::BuildUniqueId()
{
    return UniqueIdBelowLogicalDrive(*this, ",DE:", GetAttribute(ATTR_NAME_DISK_EXTENT_NUMBER));
}

Core::OperationReturn DiskExtent::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
