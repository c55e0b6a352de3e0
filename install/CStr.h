#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The install framework's wide (UTF-16) string: the standard string plus a scratch buffer through
// which a call that fills a character array writes into the string (GetBuffer, the call, then
// ReleaseBuffer). Outside such a pair the scratch buffer is null. Case and white space never
// depend on the process locale.
class CStr : public std::u16string {
public:
    CStr() = default;
    // A null text gives the empty string.
    CStr(const char16_t *text);
    CStr(const std::u16string &text) : std::u16string(text) {}
    CStr(const CStr &other) : std::u16string(other) {}
    CStr &operator=(const CStr &other);
    virtual ~CStr() = default;

    // A scratch buffer of length characters (0: the text's length plus one) holding as much of the
    // text as fits with its terminator; an earlier scratch buffer is freed.
    char16_t *GetBuffer(std::size_t length);
    // The text becomes the first count characters of the scratch buffer (0 or less: up to its
    // terminator), never more than the buffer holds; then the buffer is freed. Without a scratch
    // buffer nothing changes.
    void ReleaseBuffer(int count);

    // count characters from start; empty past the end.
    CStr Mid(std::size_t start, std::size_t count) const;
    void TrimLeft();
    void TrimRight();
    void MakeUpper();
    void MakeLower();
    // Negative, 0 or positive; 1 for a null text.
    int CompareNoCase(const char16_t *text) const;
    // The position of text, both lower-cased; npos when absent or null.
    std::size_t FindNoCase(const char16_t *text) const;

private:
    std::unique_ptr<char16_t[]> scratch_;
    std::size_t scratchLength_ = 0;
};
