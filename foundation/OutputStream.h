#pragma once

#include "foundation/GlobalStaticAllocator.h"
#include "foundation/String.h"

namespace Common {

// A sink of bytes for the library's diagnostics; streams come from the static pool.
class OutputStream : public GlobalStaticAllocator {
public:
    virtual ~OutputStream() = default;
    virtual void write(const char *data, const int &length) = 0;

    OutputStream &operator<<(const char *text);
    OutputStream &operator<<(const string &text);
};

} // namespace Common
