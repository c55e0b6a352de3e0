/*
 * Compares two devices through their attributes alone, without casting either to its class.
 */
#include "schema/AttributeIdentity.h"

#include "schema/Vocabulary.h"

namespace Schema {

bool sameTypeAndKey(Core::Device &self, Core::Device *other, const char *type, const char *keyName)
{
    if (other == nullptr || !other->HasAttributeValue(ATTR_NAME_TYPE, type))
        return false;
    // A key missing on either side means no match, even when both lack it.
    if (!self.HasAttribute(keyName) || !other->HasAttribute(keyName))
        return false;
    return self.GetAttribute(keyName) == other->GetAttribute(keyName);
}

} // namespace Schema
