#pragma once

#include "foundation/String.h"

namespace Common {

// The base that gives an object a virtual text. The base text is empty, and only the time type
// overrides it, so maps, pairs, attribute values and results read as the empty text: a list of n
// such values joined with blanks reads as n - 1 blanks. Kept so; callers compare those texts.
class Convertible {
public:
    virtual string toString() const { return string(); }
};

// The object's own text through its virtual toString.
string toString(const Convertible &value);

} // namespace Common
