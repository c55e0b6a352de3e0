#pragma once

#include <mutex>

namespace ie {

// The one process-wide object of a class, made on first use. An object registered with `replace`
// takes the place of the earlier one, which is deleted; nothing deletes the registered object at
// process end.
template <class T>
class Singleton {
public:
    static T *instance()
    {
        std::lock_guard lock(guard());
        if (!object)
            object = new T;
        return object;
    }

    // Deletes the registered object, if any, and clears the registration.
    static void destroy()
    {
        T *gone = take(nullptr);
        delete gone;
    }

    static void replace(T *replacement)
    {
        T *gone = take(replacement);
        delete gone;
    }

    // For a registered object that is being destroyed: clears its registration without deleting it
    // again. Another registered object stays.
    static void forget(T *going)
    {
        std::lock_guard lock(guard());
        if (object == going)
            object = nullptr;
    }

    // The registered object without making one; null when none is.
    static T *registered()
    {
        std::lock_guard lock(guard());
        return object;
    }

private:
    // Deleting happens outside the lock: the destructor may call `forget`.
    static T *take(T *replacement)
    {
        std::lock_guard lock(guard());
        T *previous = object;
        object = replacement;
        return previous;
    }

    static std::mutex &guard()
    {
        static std::mutex mutex;
        return mutex;
    }

    static inline T *object = nullptr;
};

} // namespace ie
