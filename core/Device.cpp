#include "core/Device.h"

#include "core/DeviceAssociation.h"
#include "core/DeviceOperation.h"
#include "core/OrderedLockGuard.h"
#include "core/Vocabulary.h"

namespace Core {

Device::Device()
    : treeLock_(new TreeLock()), shareLock_(true), parent_(nullptr), operationsDirty_(false), deleted_(false)
{
}

Device::Device(const Device &other)
    : AttributePublisher(),
      AttributeSource(other),
      DeviceSubscriber(),
      DeviceAssociationSubscriber(),
      OperationSource(),
      PrivateAttributeSource(),
      treeLock_(new TreeLock()),
      shareLock_(other.shareLock_),
      parent_(nullptr),
      operationsDirty_(false),
      deleted_(false)
{
}

Device::~Device()
{
    ClearAssociations();
    ClearUnavailableOperations();
}

bool Device::IsValid()
{
    return !deleted_;
}

bool Device::HasParent()
{
    TreeLockGuard guard(treeLock_);
    return parent_ != nullptr;
}

DevicePtr Device::GetParent()
{
    Device *parent = nullptr;
    {
        TreeLockGuard guard(treeLock_);
        parent = parent_;
    }
    // Asked outside this device's lock: a parent in another lock domain is locked before its
    // children, never after them.
    return parent == nullptr ? DevicePtr() : parent->GetSharedThis();
}

DeviceList::iterator Device::BeginChildren()
{
    return DeviceList::iterator();
}

DeviceList::iterator Device::EndChildren()
{
    return DeviceList::iterator();
}

void Device::Accept(VisitorDevice &visitor)
{
    // A visitor may perform operations of its own.
    OrderedLockGuard guard(*this);
    for (DeviceList::iterator it = BeginChildren(); it != EndChildren(); ++it)
        (*it)->Accept(visitor);
    visitor.Visit(this);
}

bool Device::HasChild(DevicePtr device)
{
    TreeLockGuard guard(treeLock_);
    return findSameDevice(BeginChildren(), EndChildren(), device.get()) != EndChildren();
}

// Without this device's lock: an id built from the devices above takes their locks, and a storage
// system's lock held meanwhile would come before the root's, the reverse of adding a child.
Common::string Device::GetUniqueId()
{
    return BuildUniqueId();
}

bool Device::IsSameDevice(Device *)
{
    return true;
}

DevicePtr Device::GetSharedThis()
{
    TreeLockGuard guard(treeLock_);
    Device *parent = parent_;
    if (parent == nullptr)
        return DevicePtr();
    for (DeviceList::iterator it = parent->BeginChildren(); it != parent->EndChildren(); ++it) {
        if (it->get() == this)
            return *it;
    }
    return DevicePtr();
}

void Device::UpdateFrom(DevicePtr)
{
}

bool Device::IsRediscoverable()
{
    return true;
}

bool Device::AddChild(DevicePtr)
{
    return false;
}

DeviceList::iterator Device::RemoveChild(DevicePtr)
{
    return DeviceList::iterator();
}

bool Device::AddChildDevice(DevicePtr child)
{
    DevicePtr placed = child;
    bool added = false;
    {
        TreeLockGuard guard(treeLock_);
        DeviceList::iterator same = findSameDevice(BeginChildren(), EndChildren(), child.get());
        if (same != EndChildren()) {
            MergeInto(**same, child);
            placed = *same;
        } else {
            if (child->shareLock_)
                child->treeLock_ = treeLock_;
            child->deleted_ = false;
            added = AddChild(child);
            child->parent_ = this;
        }
    }
    // Read only now: a type whose id is built from the devices above needs its place first. And
    // outside this device's lock: those devices' locks come before it, the root's before a
    // storage system's.
    const Common::string id = placed->GetUniqueId();
    TreeLockGuard guard(placed->treeLock_);
    placed->SetAttribute(Attribute(ATTR_NAME_UNIQUE_ID, AttributeValue(id)));
    return added;
}

void Device::MergeInto(Device &existing, const DevicePtr &twin)
{
    TreeLockGuard existingGuard(existing.treeLock_);
    TreeLockGuard twinGuard(twin->treeLock_);
    existing.deleted_ = false;
    // A child published again as the very same object is found again and nothing more: the
    // types that drop their own attributes in UpdateFrom would otherwise copy from what they
    // have just emptied.
    if (&existing != twin.get()) {
        existing.UpdateFrom(twin);
        existing.SetAttributes(*twin);
        existing.SetPrivateAttributes(*twin);
    }
}

DeviceList::iterator Device::DetachChild(DevicePtr child)
{
    TreeLockGuard guard(treeLock_);
    TreeLockGuard childGuard(child->treeLock_);
    // A device of another parent stays where it is, parent pointer included.
    if (child->parent_ == this)
        child->parent_ = nullptr;
    return RemoveChild(child);
}

void Device::OrphanChildren()
{
    for (DeviceList::iterator it = BeginChildren(); it != EndChildren(); ++it) {
        TreeLockGuard childGuard((*it)->treeLock_);
        if ((*it)->parent_ == this)
            (*it)->parent_ = nullptr;
    }
}

// Copying runs the types' code under the tree locks: the one lock order holds here too, and it
// takes a storage system's lock below the root's, as every other road does.
DevicePtr Device::CloneTree()
{
    OrderedLockGuard guard(*this);
    return CloneUnder(nullptr);
}

std::vector<TreeLockPtr> Device::DomainLocksFromTheTop() const
{
    std::vector<TreeLockPtr> locks;
    for (const Device *device = this; device != nullptr; device = device->parent_) {
        if (locks.empty() || locks.back().get() != device->treeLock_.get())
            locks.push_back(device->treeLock_);
    }
    return {locks.rbegin(), locks.rend()};
}

DevicePtr Device::CloneUnder(Device *parentCopy)
{
    TreeLockGuard guard(treeLock_);
    DevicePtr copy = Clone();
    if (copy.get() == nullptr)
        return copy;
    copy->parent_ = parentCopy;
    // The copy joins its parent's domain before its own children are copied, so every copy below
    // shares the lock of its domain, not only the children of the top.
    if (parentCopy != nullptr && copy->shareLock_)
        copy->treeLock_ = parentCopy->treeLock_;
    copy->associations_ = DeviceAssociationList();
    while (copy->BeginChildren() != copy->EndChildren())
        copy->RemoveChild(*copy->BeginChildren());
    for (DeviceList::iterator it = BeginChildren(); it != EndChildren(); ++it) {
        DevicePtr child = (*it)->CloneUnder(copy.get());
        if (child.get() != nullptr)
            copy->AddChild(child);
    }
    return copy;
}

DeviceAssociationList::iterator Device::BeginAssociations()
{
    TreeLockGuard guard(treeLock_);
    return associations_.begin();
}

DeviceAssociationList::iterator Device::EndAssociations()
{
    TreeLockGuard guard(treeLock_);
    return associations_.end();
}

bool Device::HasAssociation(const Common::string &name)
{
    return GetAssociation(name).get() != nullptr;
}

DeviceAssociationPtr Device::GetAssociation(const Common::string &name)
{
    TreeLockGuard guard(treeLock_);
    for (const DeviceAssociationPtr &association : associations_) {
        if (association->GetName() == name)
            return association;
    }
    return DeviceAssociationPtr();
}

void Device::RemoveAssociation(const Common::string &name)
{
    TreeLockGuard guard(treeLock_);
    DeviceAssociationPtr association = GetAssociation(name);
    if (association.get() != nullptr)
        RemoveAssociationEntry(association);
}

bool Device::AddAssociation(DeviceAssociationPtr association)
{
    TreeLockGuard guard(treeLock_);
    RemoveAssociation(association->GetName());
    if (association->GetDeviceCount() == 0)
        return false;
    associations_.push_back(association);
    return true;
}

DeviceAssociationList::iterator Device::RemoveAssociationEntry(DeviceAssociationPtr association)
{
    TreeLockGuard guard(treeLock_);
    DeviceAssociationList::iterator found = Common::find(associations_.begin(), associations_.end(), association);
    return found == associations_.end() ? found : associations_.erase(found);
}

void Device::ClearAssociations()
{
    TreeLockGuard guard(treeLock_);
    for (DeviceAssociationList::iterator it = associations_.begin(); it != associations_.end();)
        it = RemoveAssociationEntry(*it);
}

void Device::ClearUnavailableOperations()
{
    TreeLockGuard guard(treeLock_);
    unavailableOperations_.clear();
}

DeviceList::iterator findSameDevice(DeviceList::iterator first, DeviceList::iterator last, Device *device)
{
    for (; first != last; ++first) {
        if (device->IsSameDevice(first->get()))
            return first;
    }
    return last;
}

} // namespace Core
