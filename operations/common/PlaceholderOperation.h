#pragma once

#include "operations/common/NotSupportedFilter.h"

#include "core/DeviceOperation.h"
#include "core/Vocabulary.h"
#include "schema/Visitor.h"

namespace Operations {

// The answer of an operation whose work is not built yet, when it is performed all the same.
inline Core::OperationReturn notSupported()
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_NOT_SUPPORTED));
}

// The visit of the schema type X by such an operation.
template <class X>
class PlaceholderVisit : public Schema::Visitor<X> {
public:
    Core::OperationReturn Visit(X &) override { return notSupported(); }
};

// An operation that the module registration names while its work comes later. It already has its
// final name, kind, reenumerate mask and visitor interfaces, so registration, attachment and the
// visit dispatch treat it as the finished one; no device offers it (NotSupportedFilter), and
// performing it anyway answers ATTR_VALUE_STATUS_NOT_SUPPORTED. Without visited types it works on
// any device, as the operations that bring their own visit do.
template <const char *Name, int Kind, int Mask, class... Visited>
class PlaceholderOperation : public PlaceholderVisit<Visited>..., public Core::DeviceOperation {
public:
    PlaceholderOperation() : Core::DeviceOperation(Mask) {}

    using PlaceholderVisit<Visited>::Visit...;

    Common::string GetName() override { return Name; }
    int GetKind() override { return Kind; }

    Core::OperationReturn Visit(Core::Device *device) override
    {
        if constexpr (sizeof...(Visited) == 0)
            return notSupported();
        else
            return Core::DeviceOperation::Visit(device);
    }

private:
    Core::FilterPtr pFilterImpl() const override { return Core::FilterPtr(new NotSupportedFilter()); }
};

} // namespace Operations
