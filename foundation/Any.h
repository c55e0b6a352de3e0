#pragma once

#include "foundation/List.h"
#include "foundation/ListValues.h"
#include "foundation/Map.h"
#include "foundation/NumberText.h"
#include "foundation/String.h"

#include <type_traits>
#include <typeinfo>

namespace Common {

// How a held value of type T reads as text and compares with another held T. The primary rules
// are T's own decimal or Convertible text and T's equality; a type with other rules specialises
// this (the device model does for its attribute maps and result lists).
template <class T>
struct AnyTraits {
    static string text(const T &value) { return toString(value); }
    static bool equal(const T &mine, const T &other) { return mine == other; }
};

template <>
struct AnyTraits<string> {
    static string text(const string &value) { return value; }
    static bool equal(const string &mine, const string &other) { return mine == other; }
};

// A text pointer reads as its text but compares by address: two pointers to equal texts differ.
template <>
struct AnyTraits<const char *> {
    static string text(const char *value) { return string(value); }
    static bool equal(const char *mine, const char *other) { return mine == other; }
};

// A held map has the empty text and equals only itself, never an equal copy held elsewhere.
template <class K, class V, class Allocator>
struct AnyTraits<map<K, V, Allocator>> {
    static string text(const map<K, V, Allocator> &) { return string(); }
    static bool equal(const map<K, V, Allocator> &mine, const map<K, V, Allocator> &other) { return &mine == &other; }
};

template <class T, class Allocator>
struct AnyTraits<list<T, Allocator>> {
    static string text(const list<T, Allocator> &value) { return join(value); }
    static bool equal(const list<T, Allocator> &mine, const list<T, Allocator> &other)
    {
        return sameElements(mine, other);
    }
};

// Holder of one value of any type on the heap. Typed reads are exact: a value stored as unsigned
// short does not read as unsigned int, nor a text pointer as a string; a mismatch gives T's
// default. Mind that std::uint64_t is unsigned long here, not the unsigned long long that the
// library stores 64-bit values as. An empty holder equals nothing, not even another empty one.
class Any {
public:
    class ValueInterface {
    public:
        virtual ~ValueInterface() = default;
        virtual const std::type_info &type() const = 0;
        virtual ValueInterface *clone() const = 0;
        virtual string toString() const = 0;
        virtual bool equals(const ValueInterface &other) const = 0;
    };

    template <class T>
    class Value : public ValueInterface {
    public:
        explicit Value(const T &held) : value(held) {}
        const std::type_info &type() const override { return typeid(T); }
        ValueInterface *clone() const override { return new Value(value); }
        string toString() const override { return AnyTraits<T>::text(value); }
        bool equals(const ValueInterface &other) const override
        {
            const Value *same = dynamic_cast<const Value *>(&other);
            return same != nullptr && AnyTraits<T>::equal(value, same->value);
        }

        T value;
    };

    Any() : held_(nullptr) {}
    template <class T>
    requires(!std::is_same_v<T, Any> && !std::is_array_v<T>) explicit Any(const T &value) : held_(new Value<T>(value))
    {
    }
    explicit Any(const char *text) : held_(new Value<const char *>(text)) {}
    Any(const Any &other) : held_(other.held_ == nullptr ? nullptr : other.held_->clone()) {}
    Any &operator=(const Any &other)
    {
        if (this == &other)
            return *this;
        ValueInterface *copy = other.held_ == nullptr ? nullptr : other.held_->clone();
        delete held_;
        held_ = copy;
        return *this;
    }
    ~Any() { delete held_; }

    string toString() const { return held_ == nullptr ? string() : held_->toString(); }
    bool operator==(const Any &other) const
    {
        return held_ != nullptr && other.held_ != nullptr && held_->type() == other.held_->type() &&
               held_->equals(*other.held_);
    }

    template <class T>
    T as() const
    {
        if (held_ == nullptr || held_->type() != typeid(T))
            return T();
        return static_cast<const Value<T> *>(held_)->value;
    }

private:
    ValueInterface *held_;
};

} // namespace Common
