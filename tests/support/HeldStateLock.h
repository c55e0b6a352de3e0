#pragma once

#include <fcntl.h>

namespace testsupport {

// Holds the state's lock through the descriptor as a run of the host holds it: a write lock on the
// open file description, so the descriptor must be open for writing. False when another holds it.
inline bool holdStateLock(int descriptor)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_SETLK, &whole) == 0;
}

} // namespace testsupport
