/*
 * Renames a storage system by editing the hardware name inside its controller parameters.
 * GetCapability offers the current name and a default, and Visit passes editControllerParameters a
 * function that changes just the name field of the record. The filter leaves the decision to
 * configuredControllerInOrder.
 */
#include "operations/settings/WriteManageBoxName.h"

#include "operations/settings/ConfiguredControllerChain.h"
#include "operations/settings/EditControllerParameters.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"

#include "core/Vocabulary.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <cstring>

namespace Operations {
namespace {

// Serves both as the maximum published to the caller and as the limit of the copy in Visit. It
// must not exceed the size of sHardwareName, as the copy checks nothing else.
constexpr std::size_t kLongestName = 20;

class WriteManageBoxNameFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override { return configuredControllerInOrder(device); }
};

Common::string textOf(Core::Device &device, const char *name, const Common::string &fallback)
{
    return device.HasAttribute(name) ? device.GetAttribute(name) : fallback;
}

} // namespace

WriteManageBoxName::WriteManageBoxName() : Core::DeviceOperation(7)
{
}

Common::string WriteManageBoxName::GetName()
{
    return OPERATION_WRITE_MANAGE_BOX_NAME;
}

int WriteManageBoxName::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageBoxName::pFilterImpl() const
{
    return Core::FilterPtr(new WriteManageBoxNameFilter());
}

// The chassis serial number is the offered default name.
Core::CapabilityPtr WriteManageBoxName::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = argumentClass(ATTR_NAME_BOX_NAME, ATTR_VALUE_INSTANCE_TYPE_STRING,
                                                 ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    PublishAttribute(argument.get(), Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(kLongestName)));
    PublishAttribute(argument.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, "0"));
    const Common::string name = textOf(*device, ATTR_NAME_BOX_NAME, "");
    // A missing serial number falls back to the current name, which makes the two equal and leads
    // to the single entry below.
    const Common::string serial = textOf(*device, ATTR_NAME_CHASSIS_SERIAL_NUMBER, name);
    // One entry is both default and current when the texts agree; otherwise there are two. With
    // name LAB and serial S123, LAB is listed as current and S123 as default.
    if (name == serial) {
        PublishCapability(argument.get(), argumentValue(name.c_str(), true, true));
    } else {
        PublishCapability(argument.get(), argumentValue(name.c_str(), false, true));
        PublishCapability(argument.get(), argumentValue(serial.c_str(), true, false));
    }
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteManageBoxName::Visit(Schema::StorageSystem &system)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Common::string name = HasArgument(ATTR_NAME_BOX_NAME) ? GetArgument(ATTR_NAME_BOX_NAME) : "";
    editControllerParameters(system, result, [&](_CONTROLLER_PARAMETERS &parameters) {
        // The whole field is zeroed before the copy, or the tail of a longer old name would
        // survive behind a shorter new one: LAB written over STORAGE would read LABRAGE.
        std::memset(parameters.sHardwareName, 0, sizeof parameters.sHardwareName);
        // The smaller of the two lengths bounds the copy, so a name of 25 bytes loses its last 5
        // and an empty one copies nothing. A name of 20 bytes or more fills the copied part with
        // no zero byte at its end.
        std::memcpy(parameters.sHardwareName, name.c_str(),
                    std::min(kLongestName, static_cast<std::size_t>(name.size())));
        return true;
    });
    return result;
}

} // namespace Operations
