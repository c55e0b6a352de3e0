/*
 * Asks the system once per thread and then answers from that thread's copy.
 */
#include "platform/kernel/ThreadId.h"

#include <unistd.h>

namespace kernel {

std::uint32_t currentThreadId()
{
    thread_local const auto id = static_cast<std::uint32_t>(gettid());
    return id;
}

} // namespace kernel
