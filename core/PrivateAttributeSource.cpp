/*
 * Stores typed values by name in one map and copies them from one holder to another.
 * SetPrivateAttributes walks the source's map and calls the virtual SetPrivateAttribute for each
 * entry, so the receiver decides how to store it; the walk itself removes nothing from the
 * receiver.
 */
#include "core/PrivateAttributeSource.h"

namespace Core {

void PrivateAttributeSubscriber::SetPrivateAttributes(const PrivateAttributeSource &source)
{
    for (PrivateAttributeMap::const_iterator it = source.BeginPrivateAttributes(); it != source.EndPrivateAttributes();
         ++it)
        SetPrivateAttribute(*it);
}

void PrivateAttributeSource::SetPrivateAttribute(const PrivateAttribute &attribute)
{
    // Replaced in place rather than erased and inserted: the pair may be this map's own entry.
    attributes_.insert(attribute);
}

unsigned PrivateAttributeSource::RemovePrivateAttribute(const Common::string &name)
{
    return attributes_.erase(name);
}

bool PrivateAttributeSource::HasPrivateAttribute(const Common::string &name) const
{
    return attributes_.find(name) != attributes_.end();
}

bool PrivateAttributeSource::HasPrivateAttributeValue(const Common::string &name, const Common::string &text) const
{
    PrivateAttributeMap::const_iterator found = attributes_.find(name);
    // The presence test comes first because the end iterator must not be dereferenced; an absent
    // name gives false even for an empty text.
    return found != attributes_.end() && found->second.toString() == text;
}

Common::Any PrivateAttributeSource::GetPrivateAttribute(const Common::string &name) const
{
    PrivateAttributeMap::const_iterator found = attributes_.find(name);
    // A name can also be stored with an empty holder; HasPrivateAttribute tells the two cases
    // apart.
    return found == attributes_.end() ? Common::Any() : found->second;
}

void PrivateAttributeSource::ClearPrivateAttributes()
{
    attributes_ = PrivateAttributeMap();
}

} // namespace Core
