/*
 * Stores a name for a logical drive on the controller. The filter decides whether the drive can be
 * named at all, GetCapability offers one open text argument filled with the present name, and
 * Visit does the work. Visit sends two commands in a fixed order: the identify has to come first,
 * because the label block carries the volume identifier it returns. The plan check sits between
 * them, so a drive that fails it gets no label.
 */
#include "operations/configuration/WriteSetLogicalDriveName.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/Vocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace Operations {
namespace {

// Taken from the command structure, so the copy below is bounded by the label field itself.
constexpr std::size_t kLabelLength = sizeof(_LABEL_LOGICAL_DRIVE::pbLogicalDriveLabel);

class WriteSetLogicalDriveNameFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn status = FilterControllerStatus().Evaluate(device);
        // The controller's answer is handed on unchanged and comes before the drive's own state.
        if (!status.IsAvailable())
            return status;
        if (device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_CONFIGURED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED);
        return Core::FilterReturn();
    }
};

// Copies byte by byte and adds no terminator, so a name as long as the field fills it completely.
// Label bytes past the end of a shorter name are not touched, and an empty name writes nothing.
void copyLabel(const Common::string &name, uint8_t (&label)[kLabelLength])
{
    const std::size_t length = std::min(static_cast<std::size_t>(name.size()), kLabelLength);
    for (std::size_t i = 0; i < length; ++i) {
        // The cast comes before the comparison: where char is signed, a byte such as 0xC3 would be
        // negative and pass as below 0x80. Each byte is replaced on its own, so a two-byte UTF-8
        // character turns into two blanks.
        const auto byte = static_cast<uint8_t>(name.c_str()[i]);
        label[i] = byte < 0x80 ? byte : ' ';
    }
}

} // namespace

WriteSetLogicalDriveName::WriteSetLogicalDriveName() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteSetLogicalDriveName::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_LOGICAL_DRIVE_NAME)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_LOGICAL_DRIVE_NAME, result);
        return result;
    }
    const unsigned short number = drive.GetDriveNumber();
    SenseLogicalDriveCommand<IdentifyLogicalDriveTrait> identify(number, 0, 0);
    // Both the return value and the status are tested, so the payload is read only after an
    // identify that succeeded.
    if (!runBmicCommand(identify, &drive, result) || !result.IsSuccess())
        return result;
    // The label goes to the number: another host's drive made there since the tree was read would
    // take the name.
    const Core::DevicePtr self = drive.GetSharedThis();
    if (!PlanCheck(self).Changes(self).Holds(drive, result))
        return result;
    Common::copy_ptr<_LABEL_LOGICAL_DRIVE> payload;
    payload->dwLogicalDriveIdentifier = uint32_t{identify.payload()->dwVolumeIdentifier};
    copyLabel(GetArgument(ATTR_NAME_LOGICAL_DRIVE_NAME), payload->pbLogicalDriveLabel);
    SetLogicalDriveCommand<LabelLogicalDriveTrait> label(number, payload, 0, 0);
    runBmicCommand(label, &drive, result);
    return result;
}

Core::CapabilityPtr WriteSetLogicalDriveName::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    Core::CapabilityPtr name = argumentClass(ATTR_NAME_LOGICAL_DRIVE_NAME, ATTR_VALUE_INSTANCE_TYPE_STRING,
                                             ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    // The bounds are for the caller to read. Visit does not test them, because copyLabel cuts a
    // longer name to the field.
    Core::AttributePublisher::PublishAttribute(name.get(), Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, "64"));
    Core::AttributePublisher::PublishAttribute(name.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, "0"));
    const Common::string current = device->GetAttribute(ATTR_NAME_LOGICAL_DRIVE_NAME);
    PublishCapability(name.get(), argumentValue(Core::AttributeValue(current), true, true));
    PublishCapability(capability.get(), name);
    return capability;
}

Common::string WriteSetLogicalDriveName::GetName()
{
    return OPERATION_WRITE_SET_LOGICAL_DRIVE_NAME;
}

int WriteSetLogicalDriveName::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetLogicalDriveName::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetLogicalDriveNameFilter());
}

} // namespace Operations
