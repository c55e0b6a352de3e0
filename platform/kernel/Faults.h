#pragma once

#include <cstdint>
#include <optional>

namespace kernel {

// Kernel calls that tests can make fail, so the library's reactions to a refused mutex or thread
// call can be seen without a broken system.
enum class Call { CreateMutex, WaitMutex, ReleaseMutex, CreateThread, WaitThread, WaitAnyThread, Count };

// The next call of the kind fails with the given error code (once).
void failNext(Call call, std::uint32_t errorCode);
void clearFaults();

// Used by the stand-ins: the pending fault of the kind, consumed.
std::optional<std::uint32_t> takeFault(Call call);

} // namespace kernel
