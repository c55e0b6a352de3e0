#pragma once

#include "foundation/OutputStream.h"
#include "foundation/SharedPtr.h"
#include "foundation/String.h"

namespace Common {

// The library debug log: each message becomes one line stamped with the local time on every
// registered stream. Safe to use from several threads: registration and every line are
// serialised, so lines never interleave. Writes nothing until a stream is registered.
class DebugLog {
public:
    static void addStream(const shared_ptr<OutputStream> &stream);
    // Takes the stream out, wherever it was registered.
    static void removeStream(const shared_ptr<OutputStream> &stream);
    static void clearStreams();
    static void disable();
    static void enable();

    static void write(const char *message);
    static void write(const string &message);
    // A message of up to 2,047 characters; longer ones are cut there.
    [[gnu::format(printf, 1, 2)]] static void printf(const char *format, ...);
    // A table of the bytes: offset, 16 bytes in hex and as characters per row.
    static void hexDump(const void *bytes, int length);
};

} // namespace Common
