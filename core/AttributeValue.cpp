/*
 * Wraps a value of one of several types in a Common::Any and gives it back as text, list, map or
 * command pointer. The constructor or assignment used fixes the held type, and the reading methods
 * must ask for that same type. Comparison is left to the Any; for attribute maps it arrives at the
 * content rule below, which compares entries with operator== again and so descends into nested
 * maps.
 */
#include "core/AttributeValue.h"

#include "core/OperationReturn.h"

namespace Core {

// Holds an empty string rather than nothing, so two default values compare equal; values holding
// nothing would not.
AttributeValue::AttributeValue() : value_(Common::string())
{
}

// Copies the characters into a string, unlike assignment from a pointer, so the caller's buffer
// may go away afterwards.
AttributeValue::AttributeValue(const char *text) : value_(Common::string(text))
{
}

AttributeValue::AttributeValue(const Common::string &text) : value_(text)
{
}

AttributeValue::AttributeValue(int number) : value_(number)
{
}

AttributeValue::AttributeValue(unsigned char number) : value_(number)
{
}

AttributeValue::AttributeValue(unsigned short number) : value_(number)
{
}

AttributeValue::AttributeValue(unsigned int number) : value_(number)
{
}

AttributeValue::AttributeValue(const Common::list<AttributeValue> &values) : value_(values)
{
}

AttributeValue::AttributeValue(const AttributeMap &attributes) : value_(attributes)
{
}

AttributeValue::AttributeValue(const Common::list<OperationReturn> &results) : value_(results)
{
}

AttributeValue::AttributeValue(const Common::map<unsigned short, unsigned short> &numbers) : value_(numbers)
{
}

AttributeValue::AttributeValue(BmicCommand *command) : value_(command)
{
}

AttributeValue::AttributeValue(ScsiCommand *command) : value_(command)
{
}

AttributeValue &AttributeValue::operator=(const Common::string &text)
{
    value_ = Common::Any(text);
    return *this;
}

AttributeValue &AttributeValue::operator=(const char *text)
{
    // The held type becomes a pointer, so a value assigned "x" is unequal to one constructed from
    // "x", though both read as x.
    value_ = Common::Any(text);
    return *this;
}

bool AttributeValue::operator==(const AttributeValue &other) const
{
    return value_ == other.value_;
}

bool AttributeValue::operator!=(const char *text) const
{
    // Not the opposite of operator==: a value holding the number 5 is not different from "5" here,
    // yet operator== finds it unequal to a value holding that text.
    return !(toString() == text);
}

Common::list<AttributeValue> AttributeValue::asList() const
{
    return value_.as<Common::list<AttributeValue>>();
}

Common::map<Common::string, AttributeValue> AttributeValue::asMap() const
{
    return value_.as<Common::map<Common::string, AttributeValue>>();
}

Common::list<OperationReturn> AttributeValue::asOperationReturnList() const
{
    return value_.as<Common::list<OperationReturn>>();
}

BmicCommand *AttributeValue::AsBmicCommand() const
{
    return value_.as<BmicCommand *>();
}

ScsiCommand *AttributeValue::AsScsiCommand() const
{
    return value_.as<ScsiCommand *>();
}

} // namespace Core

bool Common::AnyTraits<Core::AttributeMap>::equal(const Core::AttributeMap &mine, const Core::AttributeMap &other)
{
    // Names are unique within a map, so with equal sizes one pass over mine is enough. Without
    // this test, a map with a and b would equal one with a, b and c.
    if (mine.size() != other.size())
        return false;
    for (const Core::Attribute &attribute : mine) {
        Core::AttributeMap::const_iterator found = other.find(attribute.first);
        if (found == other.end() || !(found->second == attribute.second))
            return false;
    }
    return true;
}

Common::string Common::operator+(const string &text, const Core::AttributeValue &value)
{
    return text + value.toString();
}
