#pragma once

#include "core/AttributeSource.h"

#include "foundation/Map.h"

#include <span>

namespace Operations {

// A table of the presentation texts: key texts to texts, built from constant rows and never
// changed afterwards. A key matches only when equal in length and in every byte: no case folding,
// no trimming, so blank-padded product ids must keep their blanks. Lookups write the map's
// one-entry cache, so the tables' users run under the device tree lock, as the presentation
// operations do.
class TextTable {
public:
    struct Row {
        const char *key;
        const char *text;
    };

    TextTable() = default;
    explicit TextTable(std::span<const Row> rows);

    // A key added again takes the later text.
    void add(const Common::string &key, const Common::string &text);
    // True, with the row's text, when the key is listed.
    bool find(const Common::string &key, Common::string &text);
    // The text listed for the source's attribute of that name; `otherwise` when the source lacks
    // the attribute or its text is not listed.
    Common::string textFor(const Core::AttributeSource &source, const char *keyName, const Common::string &otherwise);

private:
    Common::map<Common::string, Common::string> texts_;
};

} // namespace Operations
