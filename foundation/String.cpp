/*
 * Implements text whose copies share one counted representation. A change builds a complete new
 * string and swaps it in, and the temporary's destructor then drops the reference to the old one.
 * Copying only raises the count, and the last release frees the three blocks. Searches are passed
 * on to the TextSearch helpers with explicit lengths.
 */
#include "foundation/String.h"

#include "foundation/TextSearch.h"

#include <cstring>
#include <memory>
#include <utility>

namespace Common {

namespace {

int clampTo(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

char upperAscii(char c)
{
    // Only a to z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
    // through unaltered.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

string::string() : string("", 0)
{
}

string::string(char c) : string(&c, 1)
{
}

string::string(const char *text, int length)
{
    if (text == nullptr)
        text = "";
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    // The length cell counts the final NUL too, and `size` subtracts it again: "abc" stores 4. The
    // smart pointers own both cells until the characters are allocated, so an exception on the way
    // leaks nothing.
    std::unique_ptr<int> lengthCell(new int(length + 1));
    std::unique_ptr<Count> countCell(new Count(1));
    char *chars = new char[length + 1];
    std::memcpy(chars, text, length);
    chars[length] = '\0';
    length_ = lengthCell.release();
    count_ = countCell.release();
    chars_ = chars;
}

// The offset is added before the null check of the other constructor and is not bounded here, so
// the text must be non-null and at least that long.
string::string(const char *text, int offset, int length) : string(text + offset, length)
{
}

string::string(const string &other) : length_(other.length_), count_(other.count_), chars_(other.chars_)
{
    // Relaxed order is enough: the source string holds a reference, so the count cannot fall to 0
    // meanwhile.
    count_->fetch_add(1, std::memory_order_relaxed);
}

string::~string()
{
    release();
}

void string::release()
{
    // `fetch_sub` gives the count before the subtraction, so 1 means this was the last owner. The
    // acquire-release order makes the other threads' earlier use of the text complete before the
    // blocks are deleted.
    if (count_->fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    delete length_;
    delete count_;
    delete[] chars_;
}

void string::swap(string &other) noexcept
{
    std::swap(length_, other.length_);
    std::swap(count_, other.count_);
    std::swap(chars_, other.chars_);
}

// The new representation is complete before the old one is left, so the bytes may come from the
// old characters (appending a string to itself) and a failed allocation changes nothing.
void string::assignBytes(const char *bytes, int length)
{
    string fresh(bytes, length);
    swap(fresh);
}

string &string::operator=(const string &other)
{
    // The same count cell means the same representation, which also covers assigning a string to
    // itself.
    if (count_ == other.count_)
        return *this;
    string copy(other);
    swap(copy);
    return *this;
}

string &string::operator=(const char *text)
{
    assignBytes(text, -1);
    return *this;
}

string &string::operator=(char c)
{
    // The length must be explicit, because no NUL follows a single char and a length of -1 would
    // read past it.
    assignBytes(&c, c == '\0' ? 0 : 1);
    return *this;
}

void string::clear()
{
    assignBytes("", 0);
}

string string::substr(int start, int count) const
{
    // The start is clamped first, so the space left after it is never negative. For "hello", start
    // 3 and count 10 become 3 and 2, giving "lo".
    start = clampTo(start, 0, size());
    if (count < 0)
        return string(chars_ + start);
    return string(chars_ + start, clampTo(count, 0, size() - start));
}

string &string::operator+=(const string &other)
{
    const int mine = size();
    const int theirs = other.size();
    std::unique_ptr<char[]> joined(new char[mine + theirs]);
    std::memcpy(joined.get(), chars_, mine);
    std::memcpy(joined.get() + mine, other.chars_, theirs);
    // The joined buffer has no NUL at its end, so the length goes along; this also keeps NUL bytes
    // inside either part.
    assignBytes(joined.get(), mine + theirs);
    return *this;
}

string &string::operator+=(const char *text)
{
    return *this += string(text);
}

string &string::replace(int position, int count, const string &text)
{
    position = clampTo(position, 0, size());
    count = clampTo(count, 0, size() - position);
    // Assembled in a separate string, so the new text may be this string itself. With "abcdef",
    // position 2, count 3 and "X", the parts "ab", "X" and "f" give "abXf".
    string result(chars_, position);
    result += text;
    result += string(chars_ + position + count, size() - position - count);
    swap(result);
    return *this;
}

string &string::replace(int position, int count, const char *text)
{
    return replace(position, count, string(text));
}

bool string::operator==(const string &other) const
{
    return size() == other.size() && std::memcmp(chars_, other.chars_, size()) == 0;
}

bool string::operator==(const char *text) const
{
    if (text == nullptr)
        text = "";
    // Once the lengths agree, an inner NUL on this side still makes the two unequal, as the C text
    // has none before its end.
    return std::strlen(text) == static_cast<size_t>(size()) && std::strncmp(chars_, text, size()) == 0;
}

bool string::operator<(const char *text) const
{
    return std::strcmp(chars_, text == nullptr ? "" : text) < 0;
}

int string::find(const char *text, int start) const
{
    // Going through a string turns a null text into an empty needle.
    const string needle(text);
    return find(needle, start);
}

int string::find(const string &text, int start) const
{
    return searchForward(chars_, size(), text.chars_, text.size(), start, false);
}

int string::find(char c, int start) const
{
    return searchForward(chars_, size(), &c, 1, start, false);
}

int string::rfind(const char *text, int start) const
{
    const string needle(text);
    return rfind(needle, start);
}

int string::rfind(const string &text, int start) const
{
    return searchBackward(chars_, size(), text.chars_, text.size(), start, false);
}

int string::rfind(char c, int start) const
{
    return searchBackward(chars_, size(), &c, 1, start, false);
}

bool string::isWhiteSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

string string::trimLeft() const
{
    for (int i = 0; i < size(); ++i) {
        if (!isWhiteSpace(chars_[i]))
            return string(chars_ + i);
    }
    return string();
}

string string::trimRight() const
{
    for (int i = size() - 1; i >= 0; --i) {
        if (!isWhiteSpace(chars_[i]))
            return substr(0, i + 1);
    }
    return string();
}

string string::trim() const
{
    return trimLeft().trimRight();
}

string string::toUpper() const
{
    std::unique_ptr<char[]> upper(new char[size() + 1]);
    for (int i = 0; i < size(); ++i)
        upper[i] = upperAscii(chars_[i]);
    return string(upper.get(), size());
}

string operator+(const string &left, const string &right)
{
    string result;
    result += left;
    result += right;
    return result;
}

string operator+(const string &left, const char *right)
{
    return left + string(right);
}

string operator+(const char *left, const string &right)
{
    return string(left) + right;
}

} // namespace Common
