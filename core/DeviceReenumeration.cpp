// Reenumeration: the passes that fill, refresh and prune the tree, and the built-in policies.
#include "core/Device.h"

#include "core/DeviceEventPublisher.h"
#include "core/DeviceOperation.h"
#include "core/ModuleSwitches.h"
#include "core/OrderedLockGuard.h"
#include "core/VisitorDebugXML.h"
#include "core/Vocabulary.h"

#include "foundation/NumberText.h"
#include "foundation/StopWatch.h"

#include <set>
#include <string>

namespace Core {

bool Device::ReenumeratePredicate::RunAssociationOperation(DevicePtr, const Common::string &) const
{
    return true;
}

bool Device::ReenumeratePredicate::RunDiscoverOperation(DevicePtr, const Common::string &) const
{
    return true;
}

bool Device::ReenumeratePredicate::RunReadOperation(DevicePtr, const Common::string &) const
{
    return true;
}

bool Device::ReenumeratePredicate::Descend(DevicePtr) const
{
    return true;
}

bool Device::ReenumeratePredicate::DeferWriteOperations() const
{
    return false;
}

bool Device::ReenumeratePredicate::OfferWriteOperation(DevicePtr, const Common::string &) const
{
    return true;
}

bool Device::ReenumeratePredicate::DropMissingChildren(DevicePtr) const
{
    return true;
}

namespace {

// The device alone: re-read, re-associated and re-offered; no child added, dropped or visited.
class RefreshPredicate : public Device::ReenumeratePredicate {
public:
    bool RunDiscoverOperation(DevicePtr, const Common::string &) const override { return false; }
    bool Descend(DevicePtr) const override { return false; }
    bool DropMissingChildren(DevicePtr) const override { return false; }
};

// Performs nothing, drops every rediscoverable device below, offers no write operation.
class ResetPredicate : public Device::ReenumeratePredicate {
public:
    bool RunAssociationOperation(DevicePtr, const Common::string &) const override { return false; }
    bool RunDiscoverOperation(DevicePtr, const Common::string &) const override { return false; }
    bool RunReadOperation(DevicePtr, const Common::string &) const override { return false; }
    bool OfferWriteOperation(DevicePtr, const Common::string &) const override { return false; }
};

bool runsInDiscoverPass(DeviceOperation &operation, const Device::ReenumeratePredicate &predicate,
                        const DevicePtr &device)
{
    if ((operation.GetReenumerateMask() & 3) == 0)
        return false;
    if (operation.OperationKind() == DeviceOperation::KIND_READ)
        return predicate.RunReadOperation(device, operation.OperationName());
    return predicate.RunDiscoverOperation(device, operation.OperationName());
}

} // namespace

OperationReturnList Device::Refresh()
{
    return Reenumerate(RefreshPredicate());
}

OperationReturnList Device::Reset()
{
    return Reenumerate(ResetPredicate());
}

OperationReturnList Device::Reenumerate(const ReenumeratePredicate &predicate)
{
    OrderedLockGuard guard(*this);
    PublishBeforeReenumerate();
    return ReenumerateImpl(predicate);
}

OperationReturnList Device::ReenumerateImpl(const ReenumeratePredicate &predicate)
{
    TreeLockGuard guard(treeLock_);
    Common::StopWatch watch;
    OperationReturnList results;
    ReenumerateContextPtr context(new ReenumerateContext(1));
    context->Set(ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID, GetAttribute(ATTR_NAME_UNIQUE_ID));
    DevicePtr self = GetSharedThis();
    if (self.get() != nullptr) {
        ClearAssociationsPass(self, predicate, results);
        DiscoverPass(self, predicate, context, results);
        AssociatePass(self, predicate, results);
        OperationListPass(self, predicate, results);
    }
    if (isDebugXmlEnabled())
        writeDebugXmlDump(*this);
    OperationReturn summary;
    PublishAttribute(summary, Attribute(ATTR_NAME_UNIQUE_ID, AttributeValue(GetUniqueId())));
    PublishAttribute(summary, Attribute(ATTR_NAME_OPERATION_NAME, AttributeValue(OPERATION_DEVICE_INTERFACE)));
    if (isOperationTimingEnabled())
        PublishAttribute(summary,
                         Attribute(ATTR_NAME_PERFORM_TIME, AttributeValue(Common::toString(watch.elapsedSeconds()))));
    results.push_back(summary);
    return results;
}

void Device::ClearAssociationsPass(DevicePtr device, const ReenumeratePredicate &predicate,
                                   OperationReturnList &results)
{
    OrderedLockGuard guard(*this);
    device->ClearAssociations();
    if (!predicate.Descend(device))
        return;
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it)
        device->ClearAssociationsPass(*it, predicate, results);
}

void Device::DiscoverPass(DevicePtr device, const ReenumeratePredicate &predicate, const ReenumerateContextPtr &context,
                          OperationReturnList &results)
{
    OrderedLockGuard guard(*this);
    device->operations_ = OperationList();
    // A rebuild still pending from the last run is moot: this run's operation-list pass asks for
    // one again. Left pending, a lookup from the filters below would offer the write operations
    // now and that pass a second time.
    device->operationsDirty_ = false;
    device->ClearUnavailableOperations();
    if (predicate.DropMissingChildren(device)) {
        for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it) {
            if ((*it)->IsRediscoverable())
                (*it)->deleted_ = true;
        }
    }
    device->RunDiscoverOperations(predicate, context, results);
    // Children found again have had the mark cleared by AddChildDevice.
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren();) {
        if ((*it)->deleted_)
            it = device->DetachChild(*it);
        else
            ++it;
    }
    if (!predicate.Descend(device))
        return;
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it)
        device->DiscoverPass(*it, predicate, context, results);
}

void Device::RunInDiscoverPass(const DeviceOperationPtr &operation, const DevicePtr &self,
                               const ReenumeratePredicate &predicate, const ReenumerateContextPtr &context,
                               OperationReturnList &results)
{
    if (runsInDiscoverPass(*operation, predicate, self)) {
        operation->SetContext(context);
        results.push_back(Perform(operation));
    }
    OfferOperation(operation);
}

void Device::RunDiscoverOperations(const ReenumeratePredicate &predicate, const ReenumerateContextPtr &context,
                                   OperationReturnList &results)
{
    OrderedLockGuard guard(*this);
    // Reads first: a discover operation's filter judges the device by what its reads publish (a
    // controller's status, cleared when the controller is found again), so in plain list order a
    // discover attached before the read would be refused on every pass.
    for (const int wanted : {DeviceOperation::KIND_READ, DeviceOperation::KIND_DISCOVER}) {
        ForEachTypeOperation(
            [wanted](DeviceOperation &operation, const DevicePtr &) { return operation.OperationKind() == wanted; },
            [&](const DeviceOperationPtr &operation, const DevicePtr &self) {
                RunInDiscoverPass(operation, self, predicate, context, results);
            });
    }
    RetryDiscoverOperationsAwaitingControllers(predicate, context, results);
}

// A storage system's initiator discovery stands before the discovery of its controllers in the
// type list, and on every pass the controllers below it are marked deleted until found again: in
// list order alone it would never find the controller it asks. So a discover operation refused
// for want of a discovered controller gets one more filter check once the others have run.
void Device::RetryDiscoverOperationsAwaitingControllers(const ReenumeratePredicate &predicate,
                                                        const ReenumerateContextPtr &context,
                                                        OperationReturnList &results)
{
    std::set<std::string> waiting;
    for (auto it = unavailableOperations_.begin(); it != unavailableOperations_.end();) {
        if (!(*it)->HasAttributeValue(ATTR_NAME_UNAVAILABLE_REASON,
                                      ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED)) {
            ++it;
            continue;
        }
        waiting.insert((*it)->GetAttribute(ATTR_NAME_OPERATION_NAME).c_str());
        it = unavailableOperations_.erase(it);
    }
    if (waiting.empty())
        return;
    ForEachTypeOperation(
        [&waiting](DeviceOperation &operation, const DevicePtr &) {
            return operation.OperationKind() == DeviceOperation::KIND_DISCOVER &&
                   waiting.contains(operation.OperationName().c_str());
        },
        [&](const DeviceOperationPtr &operation, const DevicePtr &self) {
            RunInDiscoverPass(operation, self, predicate, context, results);
        });
}

void Device::AssociatePass(DevicePtr device, const ReenumeratePredicate &predicate, OperationReturnList &results)
{
    OrderedLockGuard guard(*this);
    device->RunAssociationOperations(results, predicate);
    if (!predicate.Descend(device))
        return;
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it)
        device->AssociatePass(*it, predicate, results);
}

void Device::RunAssociationOperations(OperationReturnList &results, const ReenumeratePredicate &predicate)
{
    OrderedLockGuard guard(*this);
    ForEachTypeOperation(
        [&](DeviceOperation &operation, const DevicePtr &self) {
            return operation.OperationKind() == DeviceOperation::KIND_ASSOCIATION &&
                   (operation.GetReenumerateMask() & 4) != 0 &&
                   predicate.RunAssociationOperation(self, operation.OperationName());
        },
        [&](const DeviceOperationPtr &operation, const DevicePtr &) { results.push_back(Perform(operation)); });
}

void Device::OperationListPass(DevicePtr device, const ReenumeratePredicate &predicate, OperationReturnList &results)
{
    OrderedLockGuard guard(*this);
    device->operationsDirty_ = true;
    if (!predicate.DeferWriteOperations())
        device->RebuildWriteOperations(predicate);
    if (!predicate.Descend(device))
        return;
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it)
        device->OperationListPass(*it, predicate, results);
}

void Device::PublishBeforeReenumerate()
{
    deviceEventPublisher()->Publish(GetSharedThis());
}

} // namespace Core
