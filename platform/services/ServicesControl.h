#pragma once

#include "platform/services/ServiceManager.h"

#include <cstdint>
#include <string_view>

// Test controls of the service manager stand-in; the product never includes this.
namespace services::control {

// Every run state stopped, the lock free, no faults.
void reset();
void setState(std::u16string_view name, State state);
// The next start or stop of the service fails with the code, or is accepted and never completes.
void failStart(std::u16string_view name, std::uint32_t code);
void hangStart(std::u16string_view name);
void failStop(std::u16string_view name, std::uint32_t code);
void hangStop(std::u16string_view name);
// Another installer holds the database lock for the next n lock attempts and status reads.
void holdLock(std::uint32_t attempts);
// The manager cannot be opened, or its lock status cannot be read.
void failManager(bool fail);
void failLockStatus(bool fail);

} // namespace services::control
