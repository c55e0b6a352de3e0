/*
 * Wraps a single ArrayController, built from a default device record, and lets tests write and
 * read its public and private attributes as plain strings. Writes go through AttributePublisher;
 * reads check for presence first, so a missing attribute gives "(absent)". Passing a null location
 * leaves that attribute unset.
 */
#include "StandaloneController.h"

#include "core/AttributePublisher.h"

namespace DiscoveryScene {

StandaloneController::StandaloneController(const char *location)
    : controller_(new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "T"))
{
    if (location != nullptr)
        set(ATTR_NAME_LOCATION, location);
}

void StandaloneController::set(const char *name, const char *value)
{
    Core::AttributePublisher::Publish(*controller_, Core::Attribute(name, value));
}

void StandaloneController::setPrivate(const char *name, const char *value)
{
    Core::AttributePublisher::Publish(*controller_, Core::PrivateAttribute(name, Common::Any(value)));
}

std::string StandaloneController::text(const char *name) const
{
    // Both branches are C strings, and the returned std::string copies the text before any
    // temporary behind c_str() ends.
    return controller_->HasAttribute(name) ? controller_->GetAttribute(name).c_str() : "(absent)";
}

std::string StandaloneController::privateText(const char *name) const
{
    return controller_->HasPrivateAttribute(name) ? controller_->GetPrivateAttribute(name).toString().c_str()
                                                  : "(absent)";
}

} // namespace DiscoveryScene
