#pragma once

#include "foundation/NonCopyable.h"
#include "foundation/String.h"
#include "platform/kernel/KernelMutex.h"

namespace Common::Synchronization {

// Makes the named mutex, owned by the caller when it is new; true when it existed already (then
// the handle is open but not owned).
bool createNamedMutex(const string &name, kernel::MutexHandle &handle);

// A mutex known by its name. `tryLock` holds it only when this call made it; `lock` waits until
// its holder lets go, then keeps nothing open; `unlock` lets go of a mutex held by `tryLock`.
class Mutex : public NonCopyable {
public:
    explicit Mutex(const string &name) : m_name(name) {}
    ~Mutex() override { unlock(); }

    bool tryLock();
    void lock();
    void unlock();

private:
    enum State { Held = 0, TakenByAnother = 1, Free = 2 };

    State m_state = Free;
    string m_name;
    kernel::MutexHandle m_handle;
};

} // namespace Common::Synchronization
