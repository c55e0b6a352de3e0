/*
 * Extends the standard UTF-16 string with null-tolerant construction, locale-free case and space
 * handling, and a scratch buffer for calls that fill a character array. GetBuffer copies the text
 * out and ReleaseBuffer copies the result back, so the string itself stays unchanged between the
 * two.
 */
#include "install/CStr.h"

#include "foundation/WideText.h"

#include <algorithm>

CStr::CStr(const char16_t *text) : std::u16string(text != nullptr ? text : u"")
{
}

CStr &CStr::operator=(const CStr &other)
{
    std::u16string::operator=(other);
    return *this;
}

char16_t *CStr::GetBuffer(std::size_t length)
{
    // A length of at least one also keeps length - 1 below from wrapping round.
    if (length == 0)
        length = size() + 1;
    scratch_ = std::make_unique<char16_t[]>(length);
    scratchLength_ = length;
    // The last place is kept for the terminator: "driver" in a buffer of 4 becomes "dri".
    const std::size_t copied = std::min(size(), length - 1);
    std::copy_n(data(), copied, scratch_.get());
    scratch_[copied] = u'\0';
    return scratch_.get();
}

void CStr::ReleaseBuffer(int count)
{
    if (!scratch_)
        return;
    std::size_t length = 0;
    if (count > 0) {
        length = std::min(static_cast<std::size_t>(count), scratchLength_);
    } else {
        // Stopping one short of the end bounds the scan even when the filling call wrote no
        // terminator.
        const std::size_t longest = scratchLength_ - 1;
        while (length < longest && scratch_[length] != u'\0')
            ++length;
    }
    assign(scratch_.get(), length);
    scratch_.reset();
    scratchLength_ = 0;
}

CStr CStr::Mid(std::size_t start, std::size_t count) const
{
    if (start >= size())
        return CStr();
    return CStr(substr(start, count));
}

void CStr::TrimLeft()
{
    const auto first = std::find_if_not(begin(), end(), util::isWideSpace);
    erase(begin(), first);
}

void CStr::TrimRight()
{
    // The search runs backwards, so last.base() is the position just after the last character that
    // is not white space; for a blank text that is begin() and everything goes.
    const auto last = std::find_if_not(rbegin(), rend(), util::isWideSpace);
    erase(last.base(), end());
}

void CStr::MakeUpper()
{
    std::transform(begin(), end(), begin(), util::toUpperWide);
}

void CStr::MakeLower()
{
    std::transform(begin(), end(), begin(), util::toLowerWide);
}

int CStr::CompareNoCase(const char16_t *text) const
{
    if (text == nullptr)
        return 1;
    return util::compareNoCase(*this, text);
}

std::size_t CStr::FindNoCase(const char16_t *text) const
{
    if (text == nullptr)
        return npos;
    return util::findNoCase(*this, text);
}
