#pragma once

#include <atomic>

namespace Common {

// The library's 8-bit text. Copies share one representation made of three heap blocks (length
// cell, count cell, characters); every change builds a new representation (copy on write), so a
// copy never sees a change made through another. The size comes from the length cell, so a string
// may hold NUL bytes; the overloads that take the other side as C text see it up to its first NUL.
// The count is atomic because flash worker threads share strings; nothing else is locked.
class string {
public:
    string();
    explicit string(char c);
    // A length of -1 takes the text up to its NUL; a null text is the empty text.
    string(const char *text, int length = -1);
    string(const char *text, int offset, int length);
    string(const string &other);
    ~string();

    string &operator=(const string &other);
    string &operator=(const char *text);
    // The character is taken as C text: NUL makes the string empty.
    string &operator=(char c);
    void clear();

    int size() const { return *length_ - 1; }
    bool empty() const { return size() == 0; }
    const char *c_str() const { return chars_; }
    // Read-only on purpose: a write through it would reach every copy sharing the characters.
    const char &operator[](int index) const { return chars_[index]; }

    // A count of -1 takes the text from start up to its first NUL. Start and count are kept
    // within the text, so a range past the end yields what exists instead of foreign memory.
    string substr(int start, int count = -1) const;
    string &operator+=(const string &other);
    string &operator+=(const char *text);
    // The characters before position, then the new text, then those from position + count on.
    string &replace(int position, int count, const string &text);
    string &replace(int position, int count, const char *text);

    bool operator==(const string &other) const;
    bool operator==(const char *text) const;
    // Kept as the library has always had it: compares with the other's C text, so two strings
    // holding the same inner NUL are both equal and unequal.
    bool operator!=(const string &other) const { return !(*this == other.c_str()); }
    bool operator!=(const char *text) const { return !(*this == text); }
    bool operator<(const string &other) const { return *this < other.c_str(); }
    bool operator<(const char *text) const;

    // Positions are character indexes, -1 when absent. The start is compared as an unsigned
    // number: a negative start finds nothing forwards and means "from the end" backwards.
    int find(const char *text, int start = 0) const;
    int find(const string &text, int start = 0) const;
    int find(char c, int start = 0) const;
    int rfind(const char *text, int start = -1) const;
    int rfind(const string &text, int start = -1) const;
    int rfind(char c, int start = -1) const;

    static bool isWhiteSpace(char c);
    string trimLeft() const;
    string trimRight() const;
    string trim() const;
    string toUpper() const;

private:
    using Count = std::atomic<int>;

    void assignBytes(const char *bytes, int length);
    void swap(string &other) noexcept;
    void release();

    int *length_;
    Count *count_;
    char *chars_;
};

string operator+(const string &left, const string &right);
string operator+(const string &left, const char *right);
string operator+(const char *left, const string &right);

} // namespace Common
