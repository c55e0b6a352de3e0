#pragma once

namespace Common::Synchronization {

// The body of a worker thread; `Finished` runs on the thread right after the body.
class Threadable {
public:
    virtual ~Threadable() = default;
    virtual void operator()() = 0;
    virtual void Finished() {}
};

} // namespace Common::Synchronization
