#pragma once

#include "operations/discovery/PresentationOperation.h"
#include "operations/common/Vocabulary.h"

#include "core/Device.h"
#include "schema/Visitor.h"

namespace Operations {

// A display-name rule: the name of a device from what discovery published on it.
using MarketingNameRule = Common::string (*)(const Core::AttributeSource &device);

// The visit of the schema type X that publishes the device's display name by Rule.
template <class X, MarketingNameRule Rule>
class MarketingNameVisit : public Schema::Visitor<X> {
public:
    Core::OperationReturn Visit(X &device) override
    {
        Core::AttributePublisher::PublishAttribute(device, Core::Attribute(ATTR_NAME_MARKETING_NAME, Rule(device)));
        return Core::OperationReturn();
    }
};

// A presentation operation that publishes ATTR_NAME_MARKETING_NAME by one rule on each of the
// schema types Visited.
template <const char *Name, MarketingNameRule Rule, class... Visited>
class MarketingNamePresentation : public PresentationOperation<Name, MarketingNameVisit<Visited, Rule>...> {
public:
    using Core::DeviceOperation::Visit;

    static Common::string getMarketingName(const Core::AttributeSource &device) { return Rule(device); }
};

} // namespace Operations
