/*
 * Forwards attributes to the object that receives them. PublishAttribute filters out empty texts
 * first, while Publish and Unpublish go straight to the receiver, whose virtual methods decide
 * what is stored or removed.
 */
#include "core/AttributePublisher.h"

namespace Core {

void AttributePublisher::PublishAttribute(AttributeSubscriber &receiver, const Attribute &attribute, bool publishEmpty)
{
    // The test looks at the text only, so a held attribute map, whose text is empty, is also
    // skipped unless publishEmpty is true.
    if (!publishEmpty && attribute.second.toString().empty())
        return;
    receiver.SetAttribute(attribute);
}

void AttributePublisher::PublishAttribute(AttributeSubscriber *receiver, const Attribute &attribute, bool publishEmpty)
{
    PublishAttribute(*receiver, attribute, publishEmpty);
}

void AttributePublisher::Publish(AttributeSubscriber &receiver, const Attribute &attribute)
{
    receiver.SetAttribute(attribute);
}

void AttributePublisher::Publish(PrivateAttributeSubscriber &receiver, const PrivateAttribute &attribute)
{
    receiver.SetPrivateAttribute(attribute);
}

unsigned AttributePublisher::Unpublish(AttributeSubscriber &receiver, const Common::string &name)
{
    return receiver.RemoveAttribute(name);
}

} // namespace Core
