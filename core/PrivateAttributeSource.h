#pragma once

#include "core/PrivateAttributeSubscriber.h"

#include "foundation/Map.h"

namespace Core {

// Typed data that operations keep on a device between runs (raw controller structures, numbers,
// text pointers). Nothing logs, dumps, publishes or searches it.
class PrivateAttributeSource : public PrivateAttributeSubscriber {
public:
    PrivateAttributeSource() = default;
    PrivateAttributeSource(const PrivateAttributeSource &other) = default;
    PrivateAttributeSource &operator=(const PrivateAttributeSource &other) = default;

    // The value under the name is replaced.
    void SetPrivateAttribute(const PrivateAttribute &attribute) override;
    unsigned RemovePrivateAttribute(const Common::string &name) override;

    bool HasPrivateAttribute(const Common::string &name) const;
    // Present and its text equal to the text.
    bool HasPrivateAttributeValue(const Common::string &name, const Common::string &text) const;
    // A copy of the held value; an empty holder when the name is absent.
    Common::Any GetPrivateAttribute(const Common::string &name) const;

    PrivateAttributeMap::const_iterator BeginPrivateAttributes() const { return attributes_.begin(); }
    PrivateAttributeMap::const_iterator EndPrivateAttributes() const { return attributes_.end(); }
    void ClearPrivateAttributes();

private:
    PrivateAttributeMap attributes_;
};

} // namespace Core
