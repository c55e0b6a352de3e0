/*
 * Stores the identifier of a volume as the primary or secondary boot volume in the controller's
 * parameters. The filter decides where this is offered, and GetCapability builds a nested choice
 * of precedence, then location, then volume id, marking the volumes that are set now. Both Visit
 * overloads go through setBootVolume, which checks the identifier, turns it into bytes and edits
 * the parameter block through editControllerParameters. Location only groups the choices: Visit
 * reads the precedence and the unique id and nothing else.
 */
#include "operations/settings/WriteSetBootVolume.h"

#include "operations/settings/BootVocabulary.h"
#include "operations/settings/EditControllerParameters.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/SetArgumentStatus.h"

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/HexText.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Operations {
namespace {

// Two digits make one byte, so an identifier stands for 16 bytes.
constexpr int kIdentifierDigits = 32;

bool isControllerOrStorageSystem(const Core::DevicePtr &device)
{
    return device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER) ||
           device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
}

// Gathers the devices of one type beneath the given one; the list is empty when there are none,
// which the filter uses as a test of its own.
Core::DeviceList allBelow(const Core::DevicePtr &device, const char *type)
{
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

// May return null, so both callers test the pointer before they read attributes from it.
Core::DevicePtr firstArrayController(const Core::DevicePtr &device)
{
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// Having no arrays counts as not configured. Otherwise the first array with a problem decides the
// reason, and its status is tested before its transformation: if the first array is sound but
// transforming and the second has failed, the reason given is the transformation.
Core::FilterReturn arraysInOrder(const Core::DevicePtr &device)
{
    const Core::DeviceList arrays = allBelow(device, ATTR_VALUE_TYPE_ARRAY);
    if (arrays.empty())
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
    for (const Core::DevicePtr &array : arrays) {
        if (!array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        if (array->HasAttributeValue(ATTR_NAME_IS_ARRAY_TRANSFORMING, ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_TRANSFORMING);
    }
    return Core::FilterReturn();
}

// Checks run from the device as a whole down to its arrays, and the first refusal is the reason
// reported. Devices that are neither controllers nor storage systems pass without any check.
class WriteSetBootVolumeFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (!isControllerOrStorageSystem(device))
            return Core::FilterReturn();
        const Core::FilterReturn status = FilterControllerStatus().Apply(device);
        if (!status.IsAvailable())
            return status;
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        // With no controller found, the bus and boot volume tests are skipped and the decision
        // falls to the volumes and arrays below.
        const Core::DevicePtr controller = firstArrayController(device);
        if (controller.get() != nullptr &&
            (controller->HasAttributeValue(ATTR_NAME_BUS_TYPE, ATTR_VALUE_BUS_TYPE_FIBRE) ||
             !controller->HasAttribute(ATTR_NAME_BOOT_VOLUME_PRIMARY)))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        // One remote volume is enough to offer the operation, whatever the state of the local
        // arrays, because it can be chosen as boot volume without them.
        if (!allBelow(device, ATTR_VALUE_TYPE_REMOTE_VOLUME).empty())
            return Core::FilterReturn();
        return arraysInOrder(device);
    }
};

// The volumes of one location as the unique-id argument, the one chosen now current.
Core::CapabilityPtr volumeClass(const Core::DevicePtr &device, const char *type, const Common::string &current)
{
    Core::CapabilityPtr volumes = closedTextArgument(ATTR_NAME_UNIQUE_ID);
    // For other device types the argument is still published, but without values.
    if (!isControllerOrStorageSystem(device))
        return volumes;
    for (const Core::DevicePtr &volume : allBelow(device, type)) {
        // The id is both the value offered and the key compared with the controller's setting, so
        // a volume is shown as current only when the two texts are identical.
        const Common::string id = volume->GetAttribute(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
        Core::CapabilityPublisher::PublishCapability(volumes.get(),
                                                     argumentValue(Core::AttributeValue(id), false, id == current));
    }
    return volumes;
}

// Builds the local and remote branches for one precedence. Both receive the same current
// identifier, since the controller's setting does not say which location its volume belongs to;
// the match on the id settles that.
Core::CapabilityPtr locationClass(const Core::DevicePtr &device, const Common::string &current)
{
    Core::CapabilityPtr location = closedTextChoice(ATTR_NAME_VOLUME_LOCATION);
    Core::CapabilityPtr local = argumentValue(ATTR_VALUE_VOLUME_LOCATION_LOCAL, true);
    Core::CapabilityPtr remote = argumentValue(ATTR_VALUE_VOLUME_LOCATION_REMOTE, false);
    Core::CapabilityPublisher::PublishCapability(local.get(),
                                                 volumeClass(device, ATTR_VALUE_TYPE_LOGICAL_DRIVE, current));
    Core::CapabilityPublisher::PublishCapability(remote.get(),
                                                 volumeClass(device, ATTR_VALUE_TYPE_REMOTE_VOLUME, current));
    Core::CapabilityPublisher::PublishCapability(location.get(), local);
    Core::CapabilityPublisher::PublishCapability(location.get(), remote);
    return location;
}

// A boot volume identifier: exactly 32 hexadecimal digits.
bool isIdentifier(const Common::string &text)
{
    // The length is compared first, so the scan of 32 characters cannot run past the end of a
    // shorter text. The lambda takes unsigned char because isxdigit is undefined for negative
    // values other than EOF.
    const char *digits = text.c_str();
    return std::strlen(digits) == kIdentifierDigits &&
           std::all_of(digits, digits + kIdentifierDigits, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

WriteSetBootVolume::WriteSetBootVolume() : Core::DeviceOperation(7)
{
}

Common::string WriteSetBootVolume::GetName()
{
    return OPERATION_WRITE_SET_BOOT_VOLUME;
}

int WriteSetBootVolume::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetBootVolume::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetBootVolumeFilter());
}

Core::CapabilityPtr WriteSetBootVolume::GetCapability(Core::DevicePtr device)
{
    // Both stay empty when no controller is found below the device, and the choices are then built
    // against empty identifiers.
    Common::string primary;
    Common::string secondary;
    if (const Core::DevicePtr controller = firstArrayController(device); controller.get() != nullptr) {
        primary = controller->GetAttribute(ATTR_NAME_BOOT_VOLUME_PRIMARY);
        secondary = controller->GetAttribute(ATTR_NAME_BOOT_VOLUME_SECONDARY);
    }
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr precedence = closedTextArgument(ATTR_NAME_BOOT_VOLUME_PRECEDENCE);
    Core::CapabilityPtr first = argumentValue(ATTR_VALUE_BOOT_VOLUME_PRECEDENCE_PRIMARY, true);
    Core::CapabilityPtr second = argumentValue(ATTR_VALUE_BOOT_VOLUME_PRECEDENCE_SECONDARY, false);
    // The two branches list the same volumes and differ only in which identifier counts as
    // current, so a volume can be chosen for either role.
    PublishCapability(first.get(), locationClass(device, primary));
    PublishCapability(second.get(), locationClass(device, secondary));
    PublishCapability(precedence.get(), first);
    PublishCapability(precedence.get(), second);
    PublishCapability(root.get(), precedence);
    return root;
}

// One body serves controllers and storage systems; the type is a template parameter so that
// editControllerParameters receives the concrete device.
template <class Device>
Core::OperationReturn WriteSetBootVolume::setBootVolume(Device &device)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Both argument checks return before the parameters are touched, so a missing or malformed
    // identifier changes nothing on the controller.
    if (!HasArgument(ATTR_NAME_UNIQUE_ID)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    // Any other text would become bytes of no volume and could leave the machine without one.
    const Common::string identifier = GetArgument(ATTR_NAME_UNIQUE_ID);
    if (!isIdentifier(identifier)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    // A missing precedence, or any text other than the secondary one, selects the primary volume.
    const bool secondary =
        HasArgumentValue(ATTR_NAME_BOOT_VOLUME_PRECEDENCE, ATTR_VALUE_BOOT_VOLUME_PRECEDENCE_SECONDARY);
    const Common::string bytes = Common::hexToBytes(identifier);
    // The lambda captures by reference, so it relies on the identifier bytes and the choice of
    // slot staying alive during this call. The outcome is left in result, which started as
    // success.
    editControllerParameters(device, result, [&](_CONTROLLER_PARAMETERS &parameters) {
        char *slot = secondary ? parameters.sSecondaryBootLUN : parameters.sPrimaryBootLUN;
        // The copy goes by length because the bytes may include zeros, at which a string copy
        // would stop. The size of the primary field is used for both slots, so the two fields must
        // keep the same length, and it must not exceed the 16 bytes an identifier yields.
        std::memcpy(slot, bytes.c_str(), sizeof parameters.sPrimaryBootLUN);
        return true;
    });
    return result;
}

Core::OperationReturn WriteSetBootVolume::Visit(Schema::ArrayController &controller)
{
    return setBootVolume(controller);
}

Core::OperationReturn WriteSetBootVolume::Visit(Schema::StorageSystem &storageSystem)
{
    return setBootVolume(storageSystem);
}

} // namespace Operations
