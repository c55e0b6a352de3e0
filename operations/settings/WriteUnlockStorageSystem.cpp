/*
 * Releases the management lock that this host holds on a storage system: the filter admits only a
 * system whose recorded state says so, and Visit sends the request and records what the answer
 * means for that state.
 */
#include "operations/settings/WriteUnlockStorageSystem.h"

#include "operations/settings/HostAccessVocabulary.h"
#include "operations/settings/LockManagement.h"
#include "operations/settings/Vocabulary.h"

#include "core/Vocabulary.h"

namespace Operations {
namespace {

class WriteUnlockStorageSystemFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (!device->HasAttributeValue(ATTR_NAME_LOCK_STATE, ATTR_VALUE_LOCK_STATE_LOCKED_BY_THIS))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_LOCKED_BY_THIS);
        return Core::FilterReturn();
    }
};

} // namespace

WriteUnlockStorageSystem::WriteUnlockStorageSystem() : Core::DeviceOperation(7)
{
}

Common::string WriteUnlockStorageSystem::GetName()
{
    return OPERATION_WRITE_UNLOCK_STORAGE_SYSTEM;
}

int WriteUnlockStorageSystem::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteUnlockStorageSystem::pFilterImpl() const
{
    return Core::FilterPtr(new WriteUnlockStorageSystemFilter());
}

Core::OperationReturn WriteUnlockStorageSystem::Visit(Schema::StorageSystem &system)
{
    // The result starts as a success and goes into requestLock with the request; when no answer
    // comes back, the recorded lock state is not touched.
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (const std::optional<uint32_t> answer = requestLock(system, kUnlockRequest, result))
        recordLockState(system, *answer,
                        {{kLockGranted, ATTR_VALUE_LOCK_STATE_LOCKED_BY_NONE},
                         {kLockedByOther, ATTR_VALUE_LOCK_STATE_LOCKED_BY_OTHER}});
    return result;
}

} // namespace Operations
