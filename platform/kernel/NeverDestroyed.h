#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace kernel {

// An object that is never destroyed, made in place in the storage of the static that holds it:
// statics destroyed after it and threads that outlive the process's static destruction still reach
// it. Nothing of it lies on the heap, so a library that holds it and is unloaded takes it along:
// a host that loads and unloads the library again and again is left with nothing of it. Whatever
// the object itself takes from the heap is given back by its owner before the library goes.
template <class T>
class NeverDestroyed {
public:
    template <class... Arguments>
    explicit NeverDestroyed(Arguments &&...arguments)
    {
        ::new (static_cast<void *>(storage_)) T(std::forward<Arguments>(arguments)...);
    }
    NeverDestroyed(const NeverDestroyed &) = delete;
    NeverDestroyed &operator=(const NeverDestroyed &) = delete;

    T &get() { return *std::launder(reinterpret_cast<T *>(storage_)); }

private:
    alignas(T) std::byte storage_[sizeof(T)];
};

} // namespace kernel
