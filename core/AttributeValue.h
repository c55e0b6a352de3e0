#pragma once

#include "foundation/Any.h"
#include "foundation/Convertible.h"
#include "foundation/List.h"
#include "foundation/Map.h"
#include "foundation/Pair.h"
#include "foundation/String.h"

#include <type_traits>

// The command bases of the transport, which operations take as arguments (raw reads).
class BmicCommand;
class ScsiCommand;

namespace Core {

class OperationReturn;

// The value of one named attribute: a Convertible that holds one Common::Any of a text, a text
// pointer, a number, a list of values, a list of results or a map of attributes. Almost everything
// reads it as text (toString); operator== compares held type and value, so the unsigned short 5
// and the text "5" read alike but are unequal. Its own Convertible text stays empty on purpose:
// lists of values join those empty texts and read as n - 1 blanks.
class AttributeValue : public Common::Convertible {
public:
    // The empty text.
    AttributeValue();
    AttributeValue(const char *text);
    AttributeValue(const Common::string &text);
    explicit AttributeValue(int number);
    explicit AttributeValue(unsigned char number);
    explicit AttributeValue(unsigned short number);
    explicit AttributeValue(unsigned int number);
    explicit AttributeValue(const Common::list<AttributeValue> &values);
    explicit AttributeValue(const Common::map<Common::string, AttributeValue> &attributes);
    explicit AttributeValue(const Common::list<OperationReturn> &results);
    explicit AttributeValue(const Common::map<unsigned short, unsigned short> &numbers);
    // A caller's command, held by address; the caller keeps it alive while the value is used.
    explicit AttributeValue(BmicCommand *command);
    explicit AttributeValue(ScsiCommand *command);
    AttributeValue(const AttributeValue &other) = default;
    virtual ~AttributeValue() = default;

    AttributeValue &operator=(const AttributeValue &other) = default;
    AttributeValue &operator=(const Common::string &text);
    // Holds the pointer, not a copy: only the process-lifetime vocabulary texts are assigned this
    // way, and two such values are equal only when they point at the same text.
    AttributeValue &operator=(const char *text);

    // The held value's text; the empty text when nothing is held. A member template so that it
    // hides the Convertible text without overriding it: that text stays empty as the list texts
    // rely on, and no compiler reads the two as one overload set.
    template <typename = void>
    Common::string toString() const
    {
        return value_.toString();
    }
    // Same held type and equal by that type's rule; a value holding nothing equals nothing.
    bool operator==(const AttributeValue &other) const;
    // Text comparison, byte for byte.
    bool operator!=(const char *text) const;

    // Copies of the held list or map, or an empty one when the value holds anything else.
    Common::list<AttributeValue> asList() const;
    Common::map<Common::string, AttributeValue> asMap() const;
    Common::list<OperationReturn> asOperationReturnList() const;
    // The held command when the value holds exactly that pointer type, else null: no other type
    // converts, a pointer to a derived command included.
    BmicCommand *AsBmicCommand() const;
    ScsiCommand *AsScsiCommand() const;

private:
    Common::Any value_;
};

using Attribute = Common::pair<Common::string, AttributeValue>;
using AttributeMap = Common::map<Common::string, AttributeValue>;

} // namespace Core

// An attribute map held as a value compares by content (same size, every name present in the other
// with an equal value) instead of the identity rule of other held maps; its text stays empty.
template <>
struct Common::AnyTraits<Core::AttributeMap> {
    static Common::string text(const Core::AttributeMap &) { return Common::string(); }
    static bool equal(const Core::AttributeMap &mine, const Core::AttributeMap &other);
};

// A held command pointer has the empty text and equals only the same pointer.
template <class Command>
requires std::is_same_v<Command, BmicCommand> || std::is_same_v<Command, ScsiCommand>
struct Common::AnyTraits<Command *> {
    static Common::string text(Command *) { return Common::string(); }
    static bool equal(Command *mine, Command *other) { return mine == other; }
};

namespace Common {

// The text followed by the value's text, for log lines.
string operator+(const string &text, const Core::AttributeValue &value);

} // namespace Common
