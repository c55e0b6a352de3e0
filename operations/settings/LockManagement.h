#pragma once

#include "core/OperationReturn.h"
#include "schema/StorageSystem.h"

#include <cstdint>
#include <optional>

namespace Operations {

// The box's management lock (BMIC 0xD4): the request parameter asks to lock or unlock, past the
// library's read cache; the controller answers with a code.
inline constexpr uint32_t kLockRequest = 0x80002400;
inline constexpr uint32_t kUnlockRequest = 0x80000000;
// The answers: granted (or, to an unlock, released), held by another host, already held by this.
inline constexpr uint32_t kLockGranted = 1;
inline constexpr uint32_t kLockedByOther = 4;
inline constexpr uint32_t kLockAlreadyHeld = 8;

// Sends the request into the result as a step of a chain; the controller's answer when it went
// well.
std::optional<uint32_t> requestLock(Schema::StorageSystem &system, uint32_t request, Core::OperationReturn &result);

// Records the lock state the answer names on the storage system; nothing for an answer without
// one.
struct LockAnswer {
    uint32_t code;
    const char *state;
};
void recordLockState(Schema::StorageSystem &system, uint32_t answer, std::initializer_list<LockAnswer> answers);

} // namespace Operations
