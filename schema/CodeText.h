#pragma once

#include "foundation/String.h"

#include <cstddef>

namespace Schema {

// One row of a decoder's table: a code read from a controller reply and the attribute value text
// that it stands for.
struct CodeText {
    unsigned code;
    const char *text;
};

// The text of the first row that holds the code; the decoder's fallback when none does. Decoders
// never fail: every code gives some text.
template <std::size_t N>
Common::string decodeCode(const CodeText (&rows)[N], unsigned code, const char *fallback)
{
    for (const CodeText &row : rows) {
        if (row.code == code)
            return Common::string(row.text);
    }
    return Common::string(fallback);
}

} // namespace Schema
