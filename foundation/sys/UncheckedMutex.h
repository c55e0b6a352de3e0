#pragma once

#include "foundation/sys/MutexBase.h"
#include "platform/kernel/KernelMutex.h"

#include <cstdint>
#include <memory>

namespace sys {

// A system mutex that counts its nested locks and ignores the system's refusals (the logger's
// own lock, which cannot report). Made unowned; raises when the system cannot make it.
class UncheckedMutex : public MutexBase {
public:
    UncheckedMutex();
    ~UncheckedMutex() override;
    UncheckedMutex(const UncheckedMutex &) = delete;
    UncheckedMutex &operator=(const UncheckedMutex &) = delete;

    void lock() override;
    bool tryLock() override;
    void unlock() override;
    void unlockAll() override;

protected:
    struct Record {
        kernel::MutexHandle handle;
        std::int32_t lockCount = 0;
        std::uint32_t lockerId = 0;
    };
    std::unique_ptr<Record> m_pImpl;
};

} // namespace sys
