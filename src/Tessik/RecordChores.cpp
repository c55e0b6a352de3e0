#include "src/Tessik/RecordChores.h"

#include <system_error>
#include <utility>

RecordChores::~RecordChores()
{
    finish();
}

void RecordChores::post(std::function<void()> chore)
{
    std::unique_lock lock(guard_);
    chores_.push(std::move(chore));
    if (working_)
        return;
    // The last thread has ended, or is about to: it takes nothing more.
    if (thread_.joinable())
        thread_.join();
    working_ = true;
    try {
        thread_ = std::thread(&RecordChores::work, this);
        return;
    } catch (const std::system_error &) {
    }
    lock.unlock();
    work();
}

void RecordChores::finish()
{
    std::thread ending;
    {
        std::lock_guard lock(guard_);
        ending = std::move(thread_);
    }
    // Every chore given so far is on this thread's queue, or done.
    if (ending.joinable())
        ending.join();
}

void RecordChores::work()
{
    std::unique_lock lock(guard_);
    while (!chores_.empty()) {
        std::function<void()> chore = std::move(chores_.front());
        chores_.pop();
        lock.unlock();
        chore();
        lock.lock();
    }
    working_ = false;
}
