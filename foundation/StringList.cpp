/*
 * Keeps texts in a list and converts between the list and one separated text. Text given to the
 * constructor goes through `split`, and `addText` parses into a temporary list first; both end in
 * `add`, where the duplicate rule is applied.
 */
#include "foundation/StringList.h"

#include "foundation/ListValues.h"

namespace Common {

const char *const StringList::defaultSeparator = "*-*";

StringList::StringList(bool allowDuplicates) : allowDuplicates_(allowDuplicates)
{
}

StringList::StringList(const string &text, bool allowDuplicates) : allowDuplicates_(allowDuplicates)
{
    split(text);
}

void StringList::add(const string &text)
{
    if (allowDuplicates_ || !contains(text))
        push_back(text);
}

bool StringList::contains(const string &text) const
{
    return find(begin(), end(), text) != end();
}

void StringList::addAll(const StringList &other)
{
    for (const string &text : other)
        add(text);
}

void StringList::addText(const string &text)
{
    // The temporary list keeps repeats, leaving the decision to this list's own setting.
    addAll(StringList(text, true));
}

void StringList::removeText(const string &text)
{
    for (const string &named : StringList(text, false)) {
        if (contains(named))
            remove(named);
    }
}

string StringList::join(const string &separator) const
{
    const string between = separator.empty() ? string(defaultSeparator) : separator;
    string text;
    for (const_iterator it = begin(); it != end(); ++it) {
        if (it != begin())
            text += between;
        text += *it;
    }
    return text;
}

bool StringList::operator==(const StringList &other) const
{
    return sameElements(*this, other);
}

void StringList::split(const string &text)
{
    // Without this, an empty text would give one empty item instead of none.
    if (text.empty())
        return;
    const string separator(defaultSeparator);
    const int width = separator.size();
    string work = text;
    const bool owesFinalEmpty = work.size() >= width && work.substr(work.size() - width, width) == separator;
    // With a separator after the last item too, the loop needs no special case for it: "a*-*b"
    // becomes "a*-*b*-*" and yields "a" and "b".
    if (!owesFinalEmpty)
        work += separator;
    for (int position = 0, found; (found = work.find(separator, position)) != -1; position = found + width)
        add(work.substr(position, found - position));
    // For "a*-*" the loop yields only "a", and the empty item after the separator is added here,
    // subject to the duplicate rule.
    if (owesFinalEmpty)
        add(string());
}

} // namespace Common
