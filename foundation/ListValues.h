#pragma once

#include "foundation/Convertible.h"
#include "foundation/List.h"

namespace Common {

// The elements' own texts (Convertible), the separator (a blank unless named) between them. Every
// element type of the library keeps the empty base text, so n elements read as n - 1 separators;
// kept on purpose.
template <class T, class Allocator>
string join(const list<T, Allocator> &values, const string &separator = string(" "))
{
    string text;
    const unsigned count = values.size();
    unsigned number = 1;
    for (const T &value : values) {
        text += toString(static_cast<const Convertible &>(value));
        if (number++ < count)
            text += separator;
    }
    return text;
}

// Equal sizes and every element of the first found in the second: order and repetitions are not
// compared, so (a, a) matches (a, b).
template <class T, class Allocator>
bool sameElements(const list<T, Allocator> &first, const list<T, Allocator> &second)
{
    if (first.size() != second.size())
        return false;
    for (const T &value : first) {
        if (find(second.begin(), second.end(), value) == second.end())
            return false;
    }
    return true;
}

} // namespace Common
