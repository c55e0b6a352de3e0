#pragma once

#include "foundation/List.h"
#include "foundation/String.h"

namespace Common {

// A list of texts that, unless built to allow duplicates, keeps each text once. Texts are split
// at, and by default joined with, the separator "*-*"; a text ending with the separator gives a
// final empty item. Equality compares membership only: order and repetitions are not compared.
class StringList : public list<string> {
public:
    static const char *const defaultSeparator;

    explicit StringList(bool allowDuplicates);
    StringList(const string &text, bool allowDuplicates);

    void add(const string &text);
    bool contains(const string &text) const;
    void addAll(const StringList &other);
    void addText(const string &text);
    // Removes every item equal to one that the text names.
    void removeText(const string &text);
    // An empty separator means the default one.
    string join(const string &separator) const;
    bool operator==(const StringList &other) const;

private:
    void split(const string &text);

    bool allowDuplicates_;
};

} // namespace Common
