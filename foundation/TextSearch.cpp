/*
 * Looks for a needle in byte text by trying one position after another, and compares texts with
 * ASCII case folded. Both searches settle their bounds first and then hand each candidate position
 * to matchesAt, which picks the exact or the case-blind comparison and reads up to n bytes there.
 */
#include "foundation/TextSearch.h"

#include <cstring>

namespace Common {

namespace {

unsigned char lowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool matchesAt(const char *text, const char *needle, int n, bool ignoreCase)
{
    if (ignoreCase)
        return compareIgnoringCase(text, needle, n) == 0;
    return std::memcmp(text, needle, n) == 0;
}

} // namespace

int compareIgnoringCase(const char *left, const char *right, int n)
{
    for (int i = 0; i < n; ++i) {
        const int l = lowerAscii(static_cast<unsigned char>(left[i]));
        const int r = lowerAscii(static_cast<unsigned char>(right[i]));
        if (l != r)
            return l - r;
    }
    return 0;
}

int compareTextIgnoringCase(const char *left, const char *right)
{
    for (;; ++left, ++right) {
        const int l = lowerAscii(static_cast<unsigned char>(*left));
        const int r = lowerAscii(static_cast<unsigned char>(*right));
        // Two NULs end the loop as equal; a NUL against any other byte already differs, so neither
        // pointer moves past its terminator.
        if (l != r || l == 0)
            return l - r;
    }
}

int searchForward(const char *text, int size, const char *needle, int n, int start, bool ignoreCase)
{
    // The size test comes first so that size - n is not negative; the unsigned comparison then
    // rejects a negative start together with one that is too large.
    if (size < n || static_cast<unsigned>(start) > static_cast<unsigned>(size - n))
        return -1;
    for (int p = start; p <= size - n; ++p) {
        if (matchesAt(text + p, needle, n, ignoreCase))
            return p;
    }
    return -1;
}

int searchBackward(const char *text, int size, const char *needle, int n, int start, bool ignoreCase)
{
    if (n > size)
        return -1;
    // Taken unsigned, a negative start lies beyond the last character like any start past it.
    int p = start;
    if (p < 0 || p > size - 1)
        p = size == 0 ? 0 : size - 1;
    // Pulls the start back until the needle fits: size 10, n 3 and start 9 give p = 7.
    if (p + n > size)
        p = size - n;
    for (; p >= 0; --p) {
        if (matchesAt(text + p, needle, n, ignoreCase))
            return p;
    }
    return -1;
}

} // namespace Common
