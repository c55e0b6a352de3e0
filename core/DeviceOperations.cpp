// The operations a device offers, the records of those it refuses, and performing one.
#include "core/Device.h"

#include "core/DeviceOperation.h"
#include "core/ModuleSwitches.h"
#include "core/OperationRegistry.h"
#include "core/OrderedLockGuard.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"

#include "foundation/DebugLog.h"
#include "foundation/NumberText.h"
#include "foundation/StopWatch.h"

namespace Core {

namespace {

template <class List, class Name>
typename List::iterator findNamed(List &list, const Common::string &name, Name nameOf)
{
    typename List::iterator it = list.begin();
    while (it != list.end() && !(nameOf(*it) == name))
        ++it;
    return it;
}

Common::string operationName(const DeviceOperationPtr &operation)
{
    return operation->OperationName();
}

Common::string recordName(const Common::shared_ptr<AttributeSource> &record)
{
    return record->GetAttribute(ATTR_NAME_OPERATION_NAME);
}

// The top of the tree that holds the device; null for a device that no shared pointer holds.
DevicePtr rootOf(DevicePtr device)
{
    if (device.get() == nullptr)
        return device;
    for (DevicePtr parent = device->GetParent(); parent.get() != nullptr; parent = device->GetParent())
        device = parent;
    return device;
}

} // namespace

void Device::RebuildIfDirty()
{
    if (operationsDirty_)
        RebuildWriteOperationsNow();
}

OperationList::iterator Device::BeginOperations()
{
    OrderedLockGuard guard(*this);
    RebuildIfDirty();
    return operations_.begin();
}

OperationList::iterator Device::EndOperations()
{
    TreeLockGuard guard(treeLock_);
    return operations_.end();
}

bool Device::HasOperation(const Common::string &name)
{
    return GetOperation(name).get() != nullptr;
}

DeviceOperationPtr Device::GetOperation(const Common::string &name)
{
    OrderedLockGuard guard(*this);
    RebuildIfDirty();
    OperationList::iterator found = findNamed(operations_, name, operationName);
    return found == operations_.end() ? DeviceOperationPtr() : *found;
}

UnavailableOperationList::iterator Device::BeginUnavailableOperations()
{
    OrderedLockGuard guard(*this);
    RebuildIfDirty();
    return unavailableOperations_.begin();
}

UnavailableOperationList::iterator Device::EndUnavailableOperations()
{
    TreeLockGuard guard(treeLock_);
    return unavailableOperations_.end();
}

bool Device::HasUnavailableOperation(const Common::string &name)
{
    return GetUnavailableOperation(name).get() != nullptr;
}

Common::shared_ptr<AttributeSource> Device::GetUnavailableOperation(const Common::string &name)
{
    OrderedLockGuard guard(*this);
    RebuildIfDirty();
    UnavailableOperationList::iterator found = findNamed(unavailableOperations_, name, recordName);
    return found == unavailableOperations_.end() ? Common::shared_ptr<AttributeSource>() : *found;
}

void Device::RecordUnavailable(DeviceOperation &operation, FilterReturn &answer)
{
    PublishAttribute(answer, Attribute(ATTR_NAME_OPERATION_NAME, AttributeValue(operation.OperationName())));
    unavailableOperations_.push_back(
        Common::shared_ptr<AttributeSource>(new AttributeSource(static_cast<const AttributeSource &>(answer))));
}

void Device::OfferOperation(const DeviceOperationPtr &operation)
{
    operation->SetContext(defaultReenumerateContext());
    operations_.push_back(operation);
}

void Device::ForEachTypeOperation(const OperationSelector &select, const AvailableOperation &act)
{
    DevicePtr self = GetSharedThis();
    OperationRegistry *registry = dynamic_cast<OperationRegistry *>(this);
    // A device outside any tree has no pointer of its own to hand to the filters.
    if (self.get() == nullptr || registry == nullptr)
        return;
    for (OperationList::iterator it = registry->BeginOperations(); it != registry->EndOperations(); ++it) {
        DeviceOperationPtr operation = *it;
        if (!select(*operation, self))
            continue;
        FilterReturn answer = operation->GetFilter()->Apply(self);
        if (answer.IsAvailable())
            act(operation, self);
        else
            RecordUnavailable(*operation, answer);
    }
}

void Device::RebuildWriteOperations(const ReenumeratePredicate &predicate)
{
    OrderedLockGuard guard(*this);
    if (!operationsDirty_)
        return;
    // Cleared first: a filter that looks the device's operations up must not start another rebuild.
    operationsDirty_ = false;
    ForEachTypeOperation(
        [&](DeviceOperation &operation, const DevicePtr &self) {
            return operation.OperationKind() == DeviceOperation::KIND_WRITE &&
                   predicate.OfferWriteOperation(self, operation.OperationName());
        },
        [&](const DeviceOperationPtr &operation, const DevicePtr &) {
            operation->ClearArguments();
            OfferOperation(operation);
        });
}

void Device::RebuildWriteOperationsNow()
{
    OrderedLockGuard guard(*this);
    RebuildWriteOperations(ReenumeratePredicate());
}

OperationReturn Device::Perform(Common::shared_ptr<DeviceOperation> operation)
{
    if (operation->OperationKind() != DeviceOperation::KIND_WRITE || !operation->RereadsAfterPartialWrite())
        return PerformLocked(*operation);
    const Common::string name = operation->OperationName();
    // Found before the visit: an operation's own rediscovery may take its device out of the tree,
    // and a device taken out is its own root.
    const DevicePtr root = rootOf(GetSharedThis());
    WriteLedger::Scope ledger;
    const OperationReturn result = PerformLocked(*operation);
    // Once the tree lock is given back, and only for the outermost write operation (whose scope
    // holds the writes of those it ran): the refresh reenumerates the tree, which takes its locks
    // in the order of a plain reenumeration.
    if (!result.IsSuccess() && (!ledger.Taken().empty() || ledger.RefreshRequired()) && ledger.IsOutermost())
        WriteLedger::AfterPartialWrite(root, name, ledger);
    return result;
}

OperationReturn Device::PerformLocked(DeviceOperation &operation)
{
    // The reenumeration mutex comes first, as in Reenumerate: an operation that reenumerates from
    // within its visit then cannot wait for it while holding a tree lock another thread needs.
    OrderedLockGuard guard(*this);
    Common::StopWatch watch;
    OperationReturn result(ATTR_VALUE_STATUS_DEVICE_DELETED);
    if (!deleted_) {
        Common::DebugLog::printf("%s %s", "Performing Operation: ", operation.OperationName().c_str());
        result = operation.Visit(this);
    }
    operation.ClearArguments();
    PublishAttribute(result, Attribute(ATTR_NAME_UNIQUE_ID, AttributeValue(GetUniqueId())));
    PublishAttribute(result, Attribute(ATTR_NAME_OPERATION_NAME, AttributeValue(operation.OperationName())));
    const bool timing = isOperationTimingEnabled();
    if (timing)
        PublishAttribute(result,
                         Attribute(ATTR_NAME_PERFORM_TIME, AttributeValue(Common::toString(watch.elapsedSeconds()))));
    if (!result.IsSuccess() || timing)
        LogResult(result);
    return result;
}

void Device::LogResult(const OperationReturn &result)
{
    for (AttributeMap::const_iterator it = result.BeginAttributes(); it != result.EndAttributes(); ++it)
        Common::DebugLog::write(it->first + " = " + it->second);
    Common::DebugLog::write("");
}

} // namespace Core
