#include "StandardStreams.h"

#include "platform/process/StandardOutput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::optional<std::string> holdStandardStreams()
{
    bool outputClosed = false;
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lower ones are open, so the null device takes the lowest free descriptor: this one.
        if (::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0)
            return std::string("the null device cannot stand in for a closed standard stream: ") +
                   std::strerror(errno);
        outputClosed = outputClosed || stream == STDOUT_FILENO;
    }
    if (outputClosed)
        kernel::reportLostStandardOutput(EBADF);
    return std::nullopt;
}
