/*
 * Passes values on to Core::AttributePublisher for one device, held by reference, which must
 * outlive the writer. number and flag first make text and then go through text, so they share its
 * treatment of empty values, and privateFlag likewise goes through privateValue.
 */
#include "operations/common/AttributeWriter.h"

#include "foundation/NumberText.h"

namespace Operations {

void AttributeWriter::text(const char *name, const Common::string &value)
{
    Core::AttributePublisher::PublishAttribute(device_, Core::Attribute(name, value));
}

void AttributeWriter::number(const char *name, uint64_t value)
{
    // uint64_t is unsigned long on some platforms; the cast settles which overload is called.
    text(name, Common::toString(static_cast<unsigned long long>(value)));
}

void AttributeWriter::flag(const FlagAttribute &flag, bool set)
{
    text(flag.name, flag.valueFor(set));
}

void AttributeWriter::list(const char *name, const Common::list<Core::AttributeValue> &values)
{
    Core::AttributePublisher::Publish(device_, Core::Attribute(name, Core::AttributeValue(values)));
}

void AttributeWriter::remove(const char *name)
{
    Core::AttributePublisher::Unpublish(device_, name);
}

void AttributeWriter::privateValue(const char *name, const Common::Any &value)
{
    Core::AttributePublisher::Publish(device_, Core::PrivateAttribute(name, value));
}

void AttributeWriter::privateFlag(const FlagAttribute &flag, bool set)
{
    privateValue(flag.name, Common::Any(flag.valueFor(set)));
}

} // namespace Operations
