#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Common {

// Sole owner of one payload buffer: either one T (a zero-filled command structure by default) or
// a byte array handed over by a caller. Copies are deep: a new buffer with the same bytes, count,
// array flag and length. T is a plain record copied as bytes.
template <class T>
class copy_ptr {
    static_assert(std::is_trivially_copyable_v<T>, "payload buffers hold plain records");

public:
    copy_ptr() : buffer_(new T()), count_(1), array_(false), length_(sizeof(T)) {}
    // Adopts a byte array that the caller allocated with new[].
    copy_ptr(unsigned char *bytes, std::uint32_t length)
        : buffer_(reinterpret_cast<T *>(bytes)), count_(1), array_(true), length_(length)
    {
    }
    copy_ptr(const copy_ptr &other)
        : buffer_(duplicate(other)), count_(other.count_), array_(other.array_), length_(other.length_)
    {
    }
    ~copy_ptr() { release(); }

    copy_ptr &operator=(const copy_ptr &other)
    {
        if (this == &other)
            return *this;
        T *copy = duplicate(other);
        release();
        buffer_ = copy;
        count_ = other.count_;
        array_ = other.array_;
        length_ = other.length_;
        return *this;
    }

    T *get() const { return buffer_; }
    T *operator->() const { return buffer_; }
    T &operator*() const { return *buffer_; }
    std::uint32_t length() const { return length_; }

private:
    static T *duplicate(const copy_ptr &other)
    {
        T *copy = other.array_ ? reinterpret_cast<T *>(new unsigned char[other.length_]) : new T();
        std::memcpy(copy, other.buffer_, other.length_);
        return copy;
    }
    void release()
    {
        if (buffer_ == nullptr)
            return;
        if (array_)
            delete[] reinterpret_cast<unsigned char *>(buffer_);
        else
            delete buffer_;
        buffer_ = nullptr;
    }

    T *buffer_;
    std::uint32_t count_;
    bool array_;
    std::uint32_t length_;
};

} // namespace Common
