/*
 * Requests a storage system's management lock and turns the numeric answer into a lock state on
 * the device. Visit does both steps in turn, through requestLock and recordLockState.
 */
#include "operations/settings/WriteLockStorageSystem.h"

#include "operations/settings/HostAccessVocabulary.h"
#include "operations/settings/LockManagement.h"
#include "operations/settings/Vocabulary.h"

#include "core/Vocabulary.h"

namespace Operations {
namespace {

// Accepts a device without looking at it, so a recorded state of locked by another host does not
// hide the operation and the lock can be asked for again.
class WriteLockStorageSystemFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr) override { return Core::FilterReturn(); }
};

} // namespace

WriteLockStorageSystem::WriteLockStorageSystem() : Core::DeviceOperation(7)
{
}

Common::string WriteLockStorageSystem::GetName()
{
    return OPERATION_WRITE_LOCK_STORAGE_SYSTEM;
}

int WriteLockStorageSystem::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteLockStorageSystem::pFilterImpl() const
{
    return Core::FilterPtr(new WriteLockStorageSystemFilter());
}

Core::OperationReturn WriteLockStorageSystem::Visit(Schema::StorageSystem &system)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // An empty optional means there is no answer to translate: recordLockState is skipped, and
    // result is returned as requestLock left it.
    if (const std::optional<uint32_t> answer = requestLock(system, kLockRequest, result))
        recordLockState(system, *answer,
                        {{kLockGranted, ATTR_VALUE_LOCK_STATE_LOCKED_BY_THIS},
                         {kLockAlreadyHeld, ATTR_VALUE_LOCK_STATE_LOCKED_BY_THIS},
                         {kLockedByOther, ATTR_VALUE_LOCK_STATE_LOCKED_BY_OTHER}});
    return result;
}

} // namespace Operations
