#pragma once

#include "foundation/Convertible.h"

#include <type_traits>

namespace Common {

// The library's record of two members, first then second, with a virtual destructor. Its text is
// the empty Convertible text. Default construction value-initialises both members.
template <class A, class B>
class pair : public Convertible {
public:
    pair() : first(), second() {}
    pair(const A &a, const B &b) : first(a), second(b) {}
    // A pair of other member types whose members convert, such as two constant texts.
    template <class U, class V>
    pair(const pair<U, V> &other) : first(other.first), second(other.second)
    {
    }
    pair(const pair &other) = default;
    pair &operator=(const pair &other) = default;
    virtual ~pair() = default;

    A first;
    B second;
};

// Both members equal, as lookups over (number, identifier) entries need.
template <class A, class B>
bool operator==(const pair<A, B> &left, const pair<A, B> &right)
{
    return left.first == right.first && left.second == right.second;
}

// Arrays decay, so two text literals make a pair of constant texts.
template <class A, class B>
pair<std::decay_t<const A>, std::decay_t<const B>> make_pair(const A &a, const B &b)
{
    return pair<std::decay_t<const A>, std::decay_t<const B>>(a, b);
}

} // namespace Common
