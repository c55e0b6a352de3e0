#pragma once

#include "foundation/String.h"

namespace Common {

// A Common::string compared without regard to ASCII letter case; it holds one string and shares
// its representation rules. One exception is kept as the library has it: find of C text is the
// exact search of Common::string, so there the case counts.
class istring {
public:
    istring() = default;
    explicit istring(char c) : text_(c) {}
    istring(const char *text, int length = -1) : text_(text, length) {}
    istring(const char *text, int offset, int length) : text_(text, offset, length) {}
    // Copies the string's C text into a representation of its own: nothing is shared.
    explicit istring(const string &text) : text_(text.c_str()) {}

    istring &operator=(const string &text);
    istring &operator=(const char *text);
    istring &operator=(char c);
    void clear() { text_.clear(); }
    // Shares the representation.
    operator string() const { return text_; }

    int size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    const char *c_str() const { return text_.c_str(); }
    const char &operator[](int index) const { return text_[index]; }

    istring substr(int start, int count = -1) const;
    istring &operator+=(const istring &other);
    istring &operator+=(const char *text);
    istring &replace(int position, int count, const istring &text);
    istring &replace(int position, int count, const char *text);

    bool operator==(const istring &other) const { return *this == other.text_; }
    bool operator==(const string &other) const;
    bool operator==(const char *text) const;
    bool operator!=(const istring &other) const { return !(*this == other); }
    bool operator!=(const string &other) const { return !(*this == other); }
    bool operator!=(const char *text) const { return !(*this == text); }
    bool operator<(const istring &other) const;

    int find(const char *text, int start = 0) const { return text_.find(text, start); }
    int find(const string &text, int start = 0) const;
    int find(const istring &text, int start = 0) const { return find(text.text_, start); }
    int find(char c, int start = 0) const;
    int rfind(const char *text, int start = -1) const;
    int rfind(const string &text, int start = -1) const;
    int rfind(const istring &text, int start = -1) const { return rfind(text.text_, start); }
    int rfind(char c, int start = -1) const;

private:
    string text_;
};

istring operator+(const istring &left, const istring &right);
istring operator+(const istring &left, const char *right);
istring operator+(const char *left, const istring &right);

} // namespace Common
