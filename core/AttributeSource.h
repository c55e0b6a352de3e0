#pragma once

#include "core/AttributeSubscriber.h"

namespace Core {

// The named attributes of one object, kept in name order. An absent name reads as the empty text;
// the map's one-entry lookup cache makes the usual HasAttribute-then-GetAttribute cost one walk.
class AttributeSource : public AttributeSubscriber {
public:
    AttributeSource() = default;
    AttributeSource(const AttributeSource &other) = default;
    AttributeSource &operator=(const AttributeSource &other) = default;

    // Replaces a value stored under the same name.
    void SetAttribute(const Attribute &attribute) override;
    // 1 when the name was present, else 0.
    unsigned RemoveAttribute(const Common::string &name) override;

    bool HasAttribute(const Common::string &name) const;
    // Present and its text equal to the text, byte for byte.
    bool HasAttributeValue(const Common::string &name, const Common::string &text) const;
    Common::string GetAttribute(const Common::string &name) const;
    // A value holding the empty text when the name is absent.
    AttributeValue GetAttributeValue(const Common::string &name) const;

    AttributeMap::const_iterator BeginAttributes() const { return attributes_.begin(); }
    AttributeMap::const_iterator EndAttributes() const { return attributes_.end(); }
    void ClearAttributes();

private:
    AttributeMap attributes_;
};

} // namespace Core
