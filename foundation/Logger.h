#pragma once

#include "foundation/OutputStream.h"
#include "foundation/SharedPtr.h"

namespace Common {

// The level-mask log: like the debug log, but each sink takes only the messages whose level
// shares a bit with its mask. Safe to use from several threads.
class Logger {
public:
    static void addSink(unsigned char mask, const shared_ptr<OutputStream> &stream);
    static void clearSinks();
    static void disable();
    static void enable();
    static void log(unsigned char level, const char *message);
};

} // namespace Common
