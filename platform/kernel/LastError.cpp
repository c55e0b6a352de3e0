/*
 * Keeps one error code per thread, zero until that thread first sets it.
 */
#include "platform/kernel/LastError.h"

namespace kernel {
namespace {
thread_local std::uint32_t lastErrorCode = 0;
}

std::uint32_t lastError()
{
    return lastErrorCode;
}

void setLastError(std::uint32_t code)
{
    lastErrorCode = code;
}

} // namespace kernel
