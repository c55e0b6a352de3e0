#pragma once

#include "foundation/OutputStream.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

// The library debug log's file stream of the engine: registered once per session, and rewritten
// from the start by `restart` on every discovery run, so a rerun after WrapUp neither adds a second
// stream (every line would be written twice) nor appends to the earlier run's lines. A file that
// cannot be opened (another user's link, anything but a regular file, a folder the user may not
// write) swallows the lines, and that is said once in the engine log; a write that fails (a full
// disk, a file-size limit) is said once as the other logs' failures are.
class DebugLogFile : public Common::OutputStream {
public:
    explicit DebugLogFile(std::string path);
    ~DebugLogFile() override;
    DebugLogFile(const DebugLogFile &) = delete;
    DebugLogFile &operator=(const DebugLogFile &) = delete;

    void restart();
    void write(const char *data, const int &length) override;

private:
    std::mutex guard_;
    std::string path_;
    std::FILE *file_ = nullptr;
    std::atomic<bool> saidUnwritable_{false};
    std::atomic<bool> saidWriteFailed_{false};
};
