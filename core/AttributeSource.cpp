/*
 * Keeps an object's named attributes in one map and answers lookups from it. SetAttributes copies
 * a whole source through the virtual SetAttribute, so a subscriber with its own way of storing
 * applies it to each copied attribute.
 */
#include "core/AttributeSource.h"

namespace Core {

void AttributeSubscriber::SetAttributes(const AttributeSource &source)
{
    for (AttributeMap::const_iterator it = source.BeginAttributes(); it != source.EndAttributes(); ++it)
        SetAttribute(*it);
}

void AttributeSource::SetAttribute(const Attribute &attribute)
{
    // Replacing an old value relies on this map's insert overwriting an entry of the same name,
    // which std::map's insert does not do.
    attributes_.insert(attribute);
}

unsigned AttributeSource::RemoveAttribute(const Common::string &name)
{
    return attributes_.erase(name);
}

bool AttributeSource::HasAttribute(const Common::string &name) const
{
    return attributes_.find(name) != attributes_.end();
}

bool AttributeSource::HasAttributeValue(const Common::string &name, const Common::string &text) const
{
    AttributeMap::const_iterator found = attributes_.find(name);
    // An absent name answers false even when the text asked for is empty, although GetAttribute
    // would return an equal text.
    return found != attributes_.end() && found->second.toString() == text;
}

Common::string AttributeSource::GetAttribute(const Common::string &name) const
{
    return GetAttributeValue(name).toString();
}

AttributeValue AttributeSource::GetAttributeValue(const Common::string &name) const
{
    AttributeMap::const_iterator found = attributes_.find(name);
    return found == attributes_.end() ? AttributeValue() : found->second;
}

void AttributeSource::ClearAttributes()
{
    attributes_ = AttributeMap();
}

} // namespace Core
