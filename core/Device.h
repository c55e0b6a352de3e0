#pragma once

#include "core/AttributePublisher.h"
#include "core/AttributeSource.h"
#include "core/DeviceAssociationSubscriber.h"
#include "core/DeviceSubscriber.h"
#include "core/OperationReturn.h"
#include "core/OperationSource.h"
#include "core/PrivateAttributeSource.h"
#include "core/ReenumerateContext.h"
#include "core/TreeLock.h"

#include <atomic>
#include <functional>
#include <vector>

namespace Core {

class DeviceOperation;
class FilterReturn;

using UnavailableOperationList = Common::list<Common::shared_ptr<AttributeSource>>;

// A node of the device tree: public and private attributes, the operations offered now and the
// records of those refused, associations, a deleted mark, a plain pointer to the parent and the
// tree lock. A parent owns its children through shared pointers; a child knows its parent only by
// address, so a subtree lives as long as some shared pointer reaches its top. Every operation of a
// device holds its tree lock, a recursive mutex that all devices of one lock domain share (the
// root's, or a storage system's for the devices below it). Concrete types come from the schema.
class Device : public AttributePublisher,
               public AttributeSource,
               public DeviceSubscriber,
               public DeviceAssociationSubscriber,
               public OperationSource,
               public PrivateAttributeSource {
public:
    class ReenumeratePredicate;

    // Valid, outside any tree, with a tree lock of its own.
    Device();
    // Copies the public attributes and the share-lock flag only: no private attributes, no parent,
    // no operations, no associations, and a tree lock of its own. Snapshots rely on it.
    Device(const Device &other);
    Device &operator=(const Device &other) = delete;
    virtual ~Device() = 0;

    using OperationSource::Accept;

    virtual bool IsValid();
    virtual bool HasParent();
    // Null without a parent.
    virtual DevicePtr GetParent();
    // A leaf answers two equal default positions. A composite's take no lock: callers that walk
    // the children hold it.
    virtual DeviceList::iterator BeginChildren();
    virtual DeviceList::iterator EndChildren();
    // Every child's subtree in order, then the visit of this device; the visits' results are
    // dropped.
    virtual void Accept(VisitorDevice &visitor);
    // Whether a device equal to the given one (its IsSameDevice) is a child already.
    virtual bool HasChild(DevicePtr device);
    virtual Common::string GetUniqueId();
    // True in the base; every schema type compares its own identity keys.
    virtual bool IsSameDevice(Device *other);
    // The parent's child-list entry that holds this device; null without a parent.
    virtual DevicePtr GetSharedThis();
    virtual UnavailableOperationList::iterator BeginUnavailableOperations();
    virtual UnavailableOperationList::iterator EndUnavailableOperations();
    virtual bool HasUnavailableOperation(const Common::string &name);
    // The record (ATTR_NAME_UNAVAILABLE_REASON and ATTR_NAME_OPERATION_NAME); null when none.
    virtual Common::shared_ptr<AttributeSource> GetUnavailableOperation(const Common::string &name);
    virtual DeviceAssociationList::iterator BeginAssociations();
    virtual DeviceAssociationList::iterator EndAssociations();
    virtual bool HasAssociation(const Common::string &name);
    // Runs the operation under the locks, answers ATTR_VALUE_STATUS_DEVICE_DELETED for a deleted
    // device, clears the operation's arguments and stamps the result with this device's unique id
    // and the operation's name.
    virtual OperationReturn Perform(Common::shared_ptr<DeviceOperation> operation);
    // Re-reads, re-associates and re-offers this device alone.
    virtual OperationReturnList Refresh();
    // Drops every rediscoverable device below and leaves read and discover operations only.
    virtual OperationReturnList Reset();
    // Takes the reenumeration mutex, then the tree lock, and runs the passes.
    virtual OperationReturnList Reenumerate(const ReenumeratePredicate &predicate);
    // Takes over identity data of a rediscovered equal device; nothing in the base.
    virtual void UpdateFrom(DevicePtr twin);
    virtual OperationReturnList ReenumerateImpl(const ReenumeratePredicate &predicate);
    virtual Common::string BuildUniqueId() = 0;
    virtual DevicePtr Clone() = 0;
    virtual bool IsRediscoverable();
    // A leaf keeps nothing and answers false.
    virtual bool AddChild(DevicePtr child);
    virtual DeviceList::iterator RemoveChild(DevicePtr child);

    OperationList::iterator BeginOperations() override;
    OperationList::iterator EndOperations() override;
    bool HasOperation(const Common::string &name) override;
    DeviceOperationPtr GetOperation(const Common::string &name) override;

    bool AddDevice(DevicePtr device) override { return AddChildDevice(device); }
    DeviceList::iterator RemoveDevice(DevicePtr device) override { return DetachChild(device); }
    // Adds a discovered device below this one, or merges it into an equal child already there:
    // that child keeps its place, children, associations and identity object and takes the new
    // attributes. False when merged.
    bool AddChildDevice(DevicePtr child);
    // Clears the child's parent and removes it; the child keeps the tree lock it had. A device
    // that is not a child is left alone: the end position.
    DeviceList::iterator DetachChild(DevicePtr child);

    // An association with no devices is not kept (false); one of the same name is replaced.
    bool AddAssociation(DeviceAssociationPtr association) override;
    DeviceAssociationList::iterator RemoveAssociationEntry(DeviceAssociationPtr association) override;
    DeviceAssociationPtr GetAssociation(const Common::string &name);
    void RemoveAssociation(const Common::string &name);
    void ClearAssociations();

    void ClearUnavailableOperations();
    // A copy of the subtree: public attributes and shape only, every copy in the lock domain of its
    // copied parent unless its type keeps its own. Null when Clone gives null.
    DevicePtr CloneTree();

    // Offers the write operations of the type that the predicate and their filters accept, after
    // the operations already offered; only while the operations are marked for rebuilding.
    void RebuildWriteOperations(const ReenumeratePredicate &predicate);
    void RebuildWriteOperationsNow();

    // The reenumeration passes. Each is called on a device and works on the given one: at the top
    // both are the reenumerated device, and each recursion is called on the device just worked on.
    // Each runs operation code, so each holds the reenumeration mutex before the tree lock, also
    // when called on its own rather than from Reenumerate.
    void ClearAssociationsPass(DevicePtr device, const ReenumeratePredicate &predicate, OperationReturnList &results);
    void DiscoverPass(DevicePtr device, const ReenumeratePredicate &predicate, const ReenumerateContextPtr &context,
                      OperationReturnList &results);
    void AssociatePass(DevicePtr device, const ReenumeratePredicate &predicate, OperationReturnList &results);
    void RunAssociationOperations(OperationReturnList &results, const ReenumeratePredicate &predicate);
    void OperationListPass(DevicePtr device, const ReenumeratePredicate &predicate, OperationReturnList &results);
    // Tells the device-event publisher that a reenumeration of this device starts.
    void PublishBeforeReenumerate();

protected:
    // A type that keeps a lock domain of its own clears it in its constructor.
    void SetShareLock(bool share) { shareLock_ = share; }
    TreeLockPtr GetTreeLock() const { return treeLock_; }
    // For a composite that goes while some of its children live on elsewhere: they are left
    // without a parent rather than with the address of a device that no longer exists.
    void OrphanChildren();

private:
    using OperationSelector = std::function<bool(DeviceOperation &, const DevicePtr &)>;
    using AvailableOperation = std::function<void(const DeviceOperationPtr &, const DevicePtr &)>;

    // Each operation of the device's type list that the selector picks, with its filter's answer on
    // this device: a refusal is recorded as unavailable, an available operation handed on.
    void ForEachTypeOperation(const OperationSelector &select, const AvailableOperation &act);
    DevicePtr CloneUnder(Device *parentCopy);
    void RebuildIfDirty();
    void RunDiscoverOperations(const ReenumeratePredicate &predicate, const ReenumerateContextPtr &context,
                               OperationReturnList &results);
    void RunInDiscoverPass(const DeviceOperationPtr &operation, const DevicePtr &self,
                           const ReenumeratePredicate &predicate, const ReenumerateContextPtr &context,
                           OperationReturnList &results);
    void RetryDiscoverOperationsAwaitingControllers(const ReenumeratePredicate &predicate,
                                                    const ReenumerateContextPtr &context, OperationReturnList &results);
    void RecordUnavailable(DeviceOperation &operation, FilterReturn &answer);
    void OfferOperation(const DeviceOperationPtr &operation);
    void MergeInto(Device &child, const DevicePtr &twin);
    void Adopt(const DevicePtr &child);
    // Perform's visit, its stamps on the result and its log, under the tree lock.
    OperationReturn PerformLocked(DeviceOperation &operation);
    void LogResult(const OperationReturn &result);
    // The tree locks of this device's lock domain and of those above it, the top's first; each
    // once.
    std::vector<TreeLockPtr> DomainLocksFromTheTop() const;
    friend class OrderedLockGuard;

    TreeLockPtr treeLock_;
    bool shareLock_;
    // Written under the tree locks; read without one by the walk up to the top domain, which runs
    // before any tree lock is taken (OrderedLockGuard).
    std::atomic<Device *> parent_;
    OperationList operations_;
    bool operationsDirty_;
    DeviceAssociationList associations_;
    UnavailableOperationList unavailableOperations_;
    // Read without the tree lock: finders test it on devices of other trees (a storage system's
    // operations search the root's adapters), and taking those trees' locks while holding one's own
    // would order the locks both ways.
    std::atomic<bool> deleted_;
};

// The policy of a reenumeration, asked at each step. The base runs every pass, performs every
// operation its filter and mask allow, offers the write operations at once and drops children
// that are not found again.
class Device::ReenumeratePredicate {
public:
    virtual ~ReenumeratePredicate() = default;
    virtual bool RunAssociationOperation(DevicePtr device, const Common::string &name) const;
    virtual bool RunDiscoverOperation(DevicePtr device, const Common::string &name) const;
    virtual bool RunReadOperation(DevicePtr device, const Common::string &name) const;
    virtual bool Descend(DevicePtr device) const;
    virtual bool DeferWriteOperations() const;
    virtual bool OfferWriteOperation(DevicePtr device, const Common::string &name) const;
    virtual bool DropMissingChildren(DevicePtr device) const;
};

// The first position in [first, last) whose device the given device's IsSameDevice accepts.
DeviceList::iterator findSameDevice(DeviceList::iterator first, DeviceList::iterator last, Device *device);

} // namespace Core
