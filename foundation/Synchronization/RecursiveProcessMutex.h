#pragma once

#include "foundation/NonCopyable.h"

#include <cstdint>
#include <mutex>

namespace Common::Synchronization {

// The lock of a device tree: nests for its holder, which must unlock as often as it locked before
// another thread gets in. An unlock with no lock taken is ignored.
class RecursiveProcessMutex : public NonCopyable {
public:
    void lock();
    void unlock();

private:
    std::recursive_mutex m_section;
    std::int32_t m_nesting = 0; // changed only while the section is held
};

} // namespace Common::Synchronization
