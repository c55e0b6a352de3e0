#pragma once

#include <functional>
#include <mutex>
#include <queue>
#include <thread>

// Work on the record of paused controllers that nothing in the run waits for while it is done:
// reading the places while the devices are discovered, freeing a removed record's file after the
// run's end. The chores are done one after another, in the order given, on a thread that ends once
// none is left; a chore given meanwhile joins the queue, and one given later starts a thread anew.
// Starting a thread costs the caller less than waking one that sleeps, which on a machine whose
// processors idle may take as long as the chore. A chore given when no thread can be started is
// done on the spot, by the caller, once those before it are done.
class RecordChores {
public:
    RecordChores() = default;
    RecordChores(const RecordChores &) = delete;
    RecordChores &operator=(const RecordChores &) = delete;
    // Does what is left.
    ~RecordChores();

    void post(std::function<void()> chore);
    // Returns once every chore given so far is done.
    void finish();

private:
    void work();

    std::mutex guard_;
    std::queue<std::function<void()>> chores_;
    bool working_ = false; // the thread takes the next chore, if any
    std::thread thread_;
};
