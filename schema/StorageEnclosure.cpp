/*
 * Holds an enclosure's identity, flag and connections as members, while box and serial number are
 * published as attributes only. Sameness and the unique id rest on the identity, so neither box
 * nor serial number affects them. An update replaces the members and leaves the attributes alone.
 */
#include "schema/StorageEnclosure.h"

#include "foundation/NumberText.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

StorageEnclosure::StorageEnclosure(unsigned char box, const Common::string &serialNumber,
                                   const Common::string &identity, const unsigned char &flag)
    : identity_(identity), flag_(flag)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_ENCLOSURE));
    SetAttribute(Core::Attribute(ATTR_NAME_BOX, Common::toString(box)));
    SetAttribute(Core::Attribute(ATTR_NAME_SERIAL_NUMBER, serialNumber));
}

// Identity, connections and flag are copied, but the forwarding base starts default-constructed.
StorageEnclosure::StorageEnclosure(const StorageEnclosure &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      identity_(other.identity_),
      connections_(other.connections_),
      flag_(other.flag_)
{
}

StorageEnclosure::~StorageEnclosure() = default;

StorageEnclosure::ConnectionList::iterator StorageEnclosure::AddConnection(const Connection &connection)
{
    return connections_.push_back(connection);
}

bool StorageEnclosure::IsSameDevice(Core::Device *other)
{
    auto *enclosure = dynamic_cast<StorageEnclosure *>(other);
    // Exact text comparison; two enclosures with empty identities count as one.
    return enclosure != nullptr && enclosure->identity_ == identity_;
}

void StorageEnclosure::UpdateFrom(Core::DevicePtr twin)
{
    auto *fresh = dynamic_cast<StorageEnclosure *>(twin.get());
    // A null twin or one of another type changes nothing.
    if (fresh == nullptr)
        return;
    identity_ = fresh->identity_;
    // Replaces the list rather than appending to it: ports 1 and 2 before and port 2 in the twin
    // leave port 2 alone.
    connections_ = fresh->connections_;
    flag_ = fresh->flag_;
}

Common::string StorageEnclosure::BuildUniqueId()
{
    return UniqueIdBelowController(*this, ",SE:", identity_);
}

Core::OperationReturn StorageEnclosure::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
