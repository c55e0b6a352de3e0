#pragma once

#include "operations/common/PlaceholderOperation.h"

#include "core/DeviceAssociationOperation.h"

namespace Operations {

// An association operation that the module registration names while its predicates come later:
// its final name and the type of the devices it links, offered by no device, linking nothing.
template <const char *Name, const char *LinkedType>
class PlaceholderAssociation : public Core::DeviceAssociationOperation {
public:
    PlaceholderAssociation() : Core::DeviceAssociationOperation(LinkedType) {}

    Common::string GetName() override { return Name; }
    Core::OperationReturn Visit(Core::Device *) override { return notSupported(); }

private:
    Core::FilterPtr pFilterImpl() const override { return Core::FilterPtr(new NotSupportedFilter()); }
};

} // namespace Operations
