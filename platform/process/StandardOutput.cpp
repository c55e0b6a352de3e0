/*
 * Writes text straight to the standard output descriptor, looping over partial writes until all is
 * out or a write fails, and reports the first loss on standard error.
 */
#include "platform/process/StandardOutput.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace kernel {

bool writeStandardOutput(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t count = ::write(STDOUT_FILENO, text.data(), text.size());
        if (count < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so EIO is reported instead of a stale reason.
        if (count <= 0) {
            reportLostStandardOutput(count < 0 ? errno : EIO);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

void reportLostStandardOutput(int error)
{
    static std::atomic<bool> said{false};
    if (said.exchange(true))
        return;
    std::fprintf(stderr, "Standard output cannot be written: %s; what the run shows there is lost\n",
                 std::strerror(error));
}

} // namespace kernel
