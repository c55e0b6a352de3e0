/*
 * Wraps a map from key text to display text, with a lookup that starts from a device attribute and
 * falls back to a given text.
 */
#include "operations/discovery/TextTable.h"

namespace Operations {

TextTable::TextTable(std::span<const Row> rows)
{
    for (const Row &row : rows)
        add(row.key, row.text);
}

void TextTable::add(const Common::string &key, const Common::string &text)
{
    texts_.insert({key, text});
}

bool TextTable::find(const Common::string &key, Common::string &text)
{
    const auto found = texts_.find(key);
    if (found == texts_.end())
        return false;
    text = found->second;
    return true;
}

Common::string TextTable::textFor(const Core::AttributeSource &source, const char *keyName,
                                  const Common::string &otherwise)
{
    Common::string text = otherwise;
    // The result of find can be ignored: on a miss it leaves text untouched, still holding the
    // fallback.
    if (source.HasAttribute(keyName))
        find(source.GetAttribute(keyName), text);
    return text;
}

} // namespace Operations
