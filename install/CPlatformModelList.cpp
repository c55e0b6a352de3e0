/*
 * Reads computer-system records over WMI into a list, compares a given model text with them, and
 * steps through them with a cursor that fills a fixed text buffer. The constructor connects; Query
 * must run before Match or the cursor can find anything, and a further Query appends to the
 * entries already held.
 */
#include "install/CPlatformModelList.h"

#include "foundation/WideText.h"
#include "install/PackageText.h"
#include "platform/wmi/ComputerSystem.h"

namespace {

constexpr std::size_t matchLength = 254;

std::u16string comparable(std::u16string_view text)
{
    // The cut comes before the trim, so blanks that the cut leaves at the end go too: 253 letters,
    // a blank and more text compare as the 253 letters.
    text = text.substr(0, matchLength);
    while (!text.empty() &&
           (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' || text.back() == u'\r'))
        text.remove_suffix(1);
    return std::u16string(text);
}

} // namespace

CPlatformModelList::CPlatformModelList()
{
    Connect();
}

bool CPlatformModelList::Connect()
{
    connected_ = wmi::connect();
    if (!connected_) {
        errorCode_ = connectError;
        errorText_ = u"An error occurred initializing the COM environment.";
    }
    return connected_;
}

int CPlatformModelList::Query()
{
    if (!connected_)
        return 1;
    for (const wmi::ComputerSystem &system : wmi::computerSystems())
        entries_.push_back(Entry{system.model.substr(0, textLength - 1), system.name.substr(0, textLength - 1)});
    return 1;
}

int CPlatformModelList::Match(const char16_t *model) const
{
    if (model == nullptr)
        return 0;
    const std::u16string wanted = comparable(model);
    for (const Entry &entry : entries_)
        if (util::equalNoCase(comparable(entry.model), wanted))
            return 1;
    return 0;
}

bool CPlatformModelList::show(std::size_t index)
{
    // The cursor moves even past the end, where text_ keeps the entry shown before.
    cursor_ = index;
    if (index >= entries_.size())
        return false;
    install::copyCut(text_, textLength, entries_[index].model);
    install::copyCut(text_ + textLength, textLength, entries_[index].name);
    return true;
}

bool CPlatformModelList::First()
{
    return show(0);
}

bool CPlatformModelList::Next()
{
    return show(cursor_ + 1);
}
