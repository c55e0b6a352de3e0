#pragma once

#include "foundation/NonCopyable.h"

#include <mutex>

namespace Common::Synchronization {

// A lock within the process that nests for the thread holding it (as a critical section does);
// every lock needs its unlock. Never reports an error.
class ProcessMutex : public NonCopyable {
public:
    void lock() { m_section.lock(); }
    void unlock() { m_section.unlock(); }

private:
    std::recursive_mutex m_section;
};

} // namespace Common::Synchronization
