#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_JOIN_ARRAY", on arrays: joins the halves of a split mirror again. The other
// array (named by its unique id) must hold as many logical drives as this one; their logical
// drives pair up by data offset and must carry each other's volume signatures. Each pair becomes
// one logical drive over both arrays' drives, mirrored (three-way where n-way mirroring meets a
// mirrored half), kept by the chosen primary or else by the other array's drive. Exposing the
// joined volume clears its hidden mark, inside a pause of the controller's background activity
// that is resumed on every way out. A partner the description does not offer is refused as an
// invalid argument before any pair is joined, so a refusal leaves the configuration as it was;
// only what the walk alone sees (a command that fails, or a controller whose configuration no
// longer carries the signatures the tree showed, "ATTR_VALUE_STATUS_FAILED") stops it half way,
// and the pairs joined before stay joined.
class WriteJoinArray : public Schema::VisitorArray, public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteJoinArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
    Core::OperationReturn Join(Schema::Array &array, const Core::DevicePtr &controller, bool expose);
};

} // namespace Operations
