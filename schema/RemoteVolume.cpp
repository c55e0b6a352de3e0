/*
 * Describes a remote volume purely by attributes: the unique id is put together from two of them,
 * and sameness is equality of those ids.
 */
#include "schema/RemoteVolume.h"

#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

RemoteVolume::RemoteVolume()
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_REMOTE_VOLUME));
}

RemoteVolume::RemoteVolume(const RemoteVolume &other)
    : CloneableInherit(other), DeviceOperationRegistry(), LocalStaticAllocator()
{
}

RemoteVolume::~RemoteVolume() = default;

bool RemoteVolume::IsSameDevice(Core::Device *other)
{
    auto *volume = dynamic_cast<RemoteVolume *>(other);
    // Two volumes whose ids are both still "RV:" count as the same device.
    return volume != nullptr && volume->GetUniqueId() == GetUniqueId();
}

Common::string RemoteVolume::BuildUniqueId()
{
    // Identifier 600A and number 2 give "RV:600A,V:2"; the number alone gives "RV:,V:2".
    Common::string id("RV:");
    if (HasAttribute(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER))
        id += GetAttribute(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
    if (HasAttribute(ATTR_NAME_VOLUME_NUMBER))
        id += ",V:" + GetAttribute(ATTR_NAME_VOLUME_NUMBER);
    return id;
}

Core::OperationReturn RemoteVolume::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
