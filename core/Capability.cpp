/*
 * Builds an operation's argument tree, rewriting instances as they join a class. AddCapability and
 * AppendCapability both pass the child through TakeValue, and only the former then drops older
 * children of equal value. The rewrite changes the shared node itself, so other holders of it see
 * the change.
 */
#include "core/Capability.h"

#include "core/Vocabulary.h"

namespace Core {

Capability::Capability() : Capability(Common::string(ATTR_NAME_CAPABILITY))
{
}

Capability::Capability(const Common::string &kind) : kind_(kind)
{
}

void Capability::AddCapability(CapabilityPtr child)
{
    if (TakeValue(*child)) {
        const Common::string name = GetAttribute(ATTR_NAME_ATTRIBUTE_NAME);
        const Common::string value = child->GetAttribute(name);
        for (CapabilityList::iterator it = children_.begin(); it != children_.end();) {
            if ((*it)->GetAttribute(name) == value)
                it = children_.erase(it);
            else
                ++it;
        }
    }
    // A replacement goes to the end, not to the old place: adding 1 to the values 1, 2, 3 leaves
    // 2, 3, 1.
    children_.push_back(child);
}

void Capability::AppendCapability(CapabilityPtr child)
{
    TakeValue(*child);
    children_.push_back(child);
}

bool Capability::TakeValue(Capability &child) const
{
    if (kind_ != ATTR_NAME_CAPABILITY_CLASS || child.kind_ != ATTR_NAME_CAPABILITY_INSTANCE)
        return false;
    // The value moves as text, so a number 5 becomes "5" under the argument name. This works once
    // per child: the source attribute is removed below, and a second call would read the empty
    // text.
    const Common::string value = child.GetAttribute(ATTR_NAME_CAPABILITY_INSTANCE);
    child.SetAttribute(Attribute(GetAttribute(ATTR_NAME_ATTRIBUTE_NAME), AttributeValue(value)));
    child.RemoveAttribute(ATTR_NAME_CAPABILITY_INSTANCE);
    return true;
}

void Capability::RemoveCapability(CapabilityPtr child)
{
    CapabilityList::iterator found = Common::find(children_.begin(), children_.end(), child);
    if (found != children_.end())
        children_.erase(found);
}

} // namespace Core
