#pragma once

// Hands the name of each file that the process flushes to the disk (fsync), before the flush, to a
// watcher, for the watcher's lifetime: a case sees the moment a save's new file is written, which
// nothing else of the engine shows. The test program's own fsync stands in front of the system's
// for every test in it; without a watcher it only flushes. One watcher at a time; it runs on the
// flushing thread.

#include <functional>
#include <string>

namespace EngineTest {

class FlushWatch {
public:
    // The watcher gets the file's name without its folder.
    explicit FlushWatch(std::function<void(const std::string &fileName)> watcher);
    ~FlushWatch();
    FlushWatch(const FlushWatch &) = delete;
    FlushWatch &operator=(const FlushWatch &) = delete;
};

} // namespace EngineTest
