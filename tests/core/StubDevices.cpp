/*
 * Gives the stub devices their identity: the constructors set type and key, matching compares
 * both, and unique ids are put together from the parent's id and the key. The root differs, with a
 * fixed id and a count cell that its shared pointers use in common.
 */
#include "StubDevices.h"

namespace Stub {

namespace {

Common::string parentIdSlash(Core::Device &device)
{
    Core::DevicePtr parent = device.GetParent();
    return parent.get() == nullptr ? Common::string() : parent->GetUniqueId() + "/";
}

// The type counts as well, so a composite and a leaf with the same key are two devices.
bool sameKey(Core::Device &mine, Core::Device *other)
{
    return mine.GetAttribute(ATTR_NAME_TYPE) == other->GetAttribute(ATTR_NAME_TYPE) &&
           mine.GetAttribute(ATTR_NAME_KEY) == other->GetAttribute(ATTR_NAME_KEY);
}

} // namespace

Root::Root() : count_(new Common::SharedCount(0))
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_MOD_ROOT)));
    // Never anybody's child, so it publishes its id itself.
    SetAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, Core::AttributeValue("ROOT")));
}

// A copy is an object with its own lifetime, so it starts a count cell of its own instead of
// sharing the other's.
Root::Root(const Root &other) : Core::DeviceComposite(other), count_(new Common::SharedCount(0))
{
}

Core::DevicePtr Root::make()
{
    return (new Root())->GetSharedThis();
}

Core::DevicePtr Root::GetSharedThis()
{
    Core::DevicePtr self;
    self.assign(this, count_);
    return self;
}

bool shareLock(Core::Device &a, Core::Device &b)
{
    return dynamic_cast<Locked &>(a).Lock() == dynamic_cast<Locked &>(b).Lock();
}

Composite::Composite(const char *key, bool shareLock)
{
    SetShareLock(shareLock);
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(TYPE_COMPOSITE)));
    SetAttribute(Core::Attribute(ATTR_NAME_KEY, Core::AttributeValue(key)));
}

bool Composite::IsSameDevice(Core::Device *other)
{
    return sameKey(*this, other);
}

Common::string Composite::BuildUniqueId()
{
    // Below ROOT the key a gives ROOT/a; without a parent it is just a.
    return parentIdSlash(*this) + GetAttribute(ATTR_NAME_KEY);
}

Leaf::Leaf(const char *key)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(TYPE_LEAF)));
    SetAttribute(Core::Attribute(ATTR_NAME_KEY, Core::AttributeValue(key)));
}

bool Leaf::IsSameDevice(Core::Device *other)
{
    return sameKey(*this, other);
}

Common::string Leaf::BuildUniqueId()
{
    return parentIdSlash(*this) + GetAttribute(ATTR_NAME_KEY);
}

Common::string childIds(Core::Device &device)
{
    Common::string ids;
    // Joins the keys, not the unique ids; no children give an empty string.
    for (Core::DeviceList::iterator it = device.BeginChildren(); it != device.EndChildren(); ++it)
        ids += (ids.empty() ? "" : ",") + (*it)->GetAttribute(ATTR_NAME_KEY);
    return ids;
}

} // namespace Stub
