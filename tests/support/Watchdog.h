#pragma once

// Ends the process, naming what hung, when its scope is not left within the limit: threads that
// wait for each other for ever fail their program at once instead of holding the whole run until
// ctest's time-out. The limit is real time, but nothing waits for it unless something hangs: the
// scope's end stops the watchdog at once. Header-only.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : what_(std::move(what)), thread_([this, limit] { watch(limit); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            left_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    void watch(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, limit, [this] { return left_; }))
            return;
        std::fprintf(stderr, "%s did not end within %lld s: the threads wait for each other\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool left_ = false;
    std::thread thread_;
};

} // namespace testsupport
