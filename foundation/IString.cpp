/*
 * Wraps a string so that comparisons, and searches other than find of C text, disregard ASCII
 * letter case. Storage and edits are left to the wrapped string, while the comparisons and the
 * searches defined here pass its characters to shared text routines.
 */
#include "foundation/IString.h"

#include "foundation/TextSearch.h"

namespace Common {

istring &istring::operator=(const string &text)
{
    // Taken as C text, as in the constructor, so the two do not share a representation.
    text_ = text.c_str();
    return *this;
}

istring &istring::operator=(const char *text)
{
    text_ = text;
    return *this;
}

istring &istring::operator=(char c)
{
    text_ = c;
    return *this;
}

istring istring::substr(int start, int count) const
{
    const string part = text_.substr(start, count);
    return istring(part.c_str(), part.size());
}

istring &istring::operator+=(const istring &other)
{
    text_ += other.text_;
    return *this;
}

istring &istring::operator+=(const char *text)
{
    text_ += text;
    return *this;
}

istring &istring::replace(int position, int count, const istring &text)
{
    text_.replace(position, count, text.text_);
    return *this;
}

istring &istring::replace(int position, int count, const char *text)
{
    text_.replace(position, count, text);
    return *this;
}

bool istring::operator==(const string &other) const
{
    // Sizes are compared first, so the character comparison sees two texts of equal length.
    return size() == other.size() && compareIgnoringCase(c_str(), other.c_str(), size()) == 0;
}

bool istring::operator==(const char *text) const
{
    // The conversion picks the string overload; comparing with text itself would call this
    // function again without end.
    return *this == string(text);
}

bool istring::operator<(const istring &other) const
{
    return compareTextIgnoringCase(c_str(), other.c_str()) < 0;
}

int istring::find(const string &text, int start) const
{
    return searchForward(c_str(), size(), text.c_str(), text.size(), start, true);
}

int istring::find(char c, int start) const
{
    // The character serves as a text of length 1; no terminator is needed since the length is
    // passed.
    return searchForward(c_str(), size(), &c, 1, start, true);
}

int istring::rfind(const char *text, int start) const
{
    // Becomes a string search, so case is disregarded here, although find of C text is exact.
    return rfind(string(text), start);
}

int istring::rfind(const string &text, int start) const
{
    return searchBackward(c_str(), size(), text.c_str(), text.size(), start, true);
}

int istring::rfind(char c, int start) const
{
    return searchBackward(c_str(), size(), &c, 1, start, true);
}

istring operator+(const istring &left, const istring &right)
{
    istring result;
    result += left;
    result += right;
    return result;
}

istring operator+(const istring &left, const char *right)
{
    return left + istring(right);
}

istring operator+(const char *left, const istring &right)
{
    return istring(left) + right;
}

} // namespace Common
