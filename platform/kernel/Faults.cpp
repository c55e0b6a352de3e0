/*
 * Holds one pending error code per kind of call in atomics, so a test can set a fault that another
 * thread consumes.
 */
#include "platform/kernel/Faults.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace kernel {
namespace {
constexpr auto callCount = static_cast<std::size_t>(Call::Count);
std::array<std::atomic<std::uint32_t>, callCount> pending{}; // 0 = no fault

std::atomic<std::uint32_t> &slot(Call call)
{
    return pending[static_cast<std::size_t>(call)];
}
} // namespace

void failNext(Call call, std::uint32_t errorCode)
{
    // Replaces a fault still pending; code 0 amounts to none.
    slot(call) = errorCode;
}

void clearFaults()
{
    for (auto &fault : pending)
        fault = 0;
}

std::optional<std::uint32_t> takeFault(Call call)
{
    // The exchange lets just one caller take the fault.
    const std::uint32_t code = slot(call).exchange(0);
    if (code == 0)
        return std::nullopt;
    return code;
}

} // namespace kernel
