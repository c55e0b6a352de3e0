#pragma once

#include <atomic>
#include <type_traits>

namespace Common {

// The count cell that every shared pointer to one object shares. Atomic because flash worker
// threads copy and release device pointers; the rules of the count are otherwise the plain ones.
using SharedCount = std::atomic<int>;

template <class From, class To>
concept PointerConvertible = std::is_convertible_v<From *, To *>;

// Shared ownership of one object through a separately allocated count cell. Every value, a null one
// included, refers to a count cell; the release that brings it to 0 deletes the object (through its
// virtual destructor where it has one) and then the cell. Equality means the same object pointer.
template <class T>
class shared_ptr {
public:
    // Takes ownership of the object, which may be null, with a new count cell holding 1.
    explicit shared_ptr(T *object = nullptr) : object_(object), count_(nullptr)
    {
        try {
            count_ = new SharedCount(1);
        } catch (...) {
            delete object;
            throw;
        }
    }
    shared_ptr(const shared_ptr &other) : object_(other.object_), count_(other.count_) { retain(); }
    // A pointer to a derived type shares its count cell as a pointer to the base. Only that way:
    // comparing a base pointer with a derived one then has a single reading.
    template <PointerConvertible<T> U>
    shared_ptr(const shared_ptr<U> &other) : object_(other.object_), count_(other.count_)
    {
        retain();
    }
    ~shared_ptr() { release(); }

    // The new reference is taken before the old one is released, so assigning from a pointer that
    // only the released object holds (one of its own members) keeps the new object alive.
    shared_ptr &operator=(const shared_ptr &other)
    {
        assign(other.object_, other.count_);
        return *this;
    }

    // Adopts an object with a count cell kept elsewhere (the root's self reference): nothing when
    // the cell is the one already held; otherwise the cell gains one and the old reference goes.
    void assign(T *object, SharedCount *count)
    {
        if (count == count_)
            return;
        count->fetch_add(1, std::memory_order_relaxed);
        release();
        object_ = object;
        count_ = count;
    }

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    T &operator*() const { return *object_; }

    bool operator==(const shared_ptr &other) const { return object_ == other.object_; }
    bool operator!=(const shared_ptr &other) const { return object_ != other.object_; }

    // Through a temporary copy and two assignments; both counts end as they began.
    void swap(shared_ptr &other)
    {
        shared_ptr kept(*this);
        *this = other;
        other = kept;
    }

private:
    template <class U>
    friend class shared_ptr;

    void retain() { count_->fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (count_->fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        delete object_;
        delete count_;
    }

    T *object_;
    SharedCount *count_;
};

template <class T>
void swap(shared_ptr<T> &left, shared_ptr<T> &right)
{
    left.swap(right);
}

} // namespace Common
