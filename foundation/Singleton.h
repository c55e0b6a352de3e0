#pragma once

#include <mutex>

namespace ie {

// The one process-wide object of a class, made on first use and never deleted.
template <class T>
class Singleton {
public:
    static T *instance()
    {
        static std::mutex guard;
        std::lock_guard lock(guard);
        if (!object)
            object = new T;
        return object;
    }

private:
    static inline T *object = nullptr;
};

} // namespace ie
