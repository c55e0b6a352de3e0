/*
 * Builds a controller on one library handle, decodes its feature flags and keeps its children in
 * order. The flags start at defaults, SetIdentifyFlags replaces them from a reply, and UpdateFrom
 * takes a twin's flags and limits together, provided the twin read its limits. The identity text
 * given at construction decides both IsSameDevice and the unique id.
 */
#include "schema/ArrayController.h"

#include "schema/ReplyField.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

#include <cstddef>
#include <cstdint>

namespace Schema {

namespace {

// Counted from 0, so this is the sixth byte of the feature field.
constexpr std::size_t kFeaturesByte5 = offsetof(_IDENTIFY_CONTROLLER, pbFeaturesSupported) + 5;

bool isArray(Core::Device &device)
{
    // Goes by the type attribute, not the C++ class, so a child needs that attribute before
    // AddChild places it.
    return device.GetAttribute(ATTR_NAME_TYPE) == ATTR_VALUE_TYPE_ARRAY;
}

} // namespace

ArrayController::ArrayController(const OstrelDeviceRecord &record, const unsigned char &optionByte,
                                 const unsigned short &maxLogicalDrives, const unsigned short &maxPhysicalDrives,
                                 const Common::string &identity)
    : ConcreteBMICDevice(record.handle, optionByte, maxLogicalDrives, maxPhysicalDrives),
      ConcreteQAVNDevice(record.handle),
      ConcreteSCSIDevice(record.handle),
      identity_(identity)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
}

ArrayController::ArrayController(const ArrayController &other)
    : CloneableInherit(other),
      ConcreteBMICDevice(other),
      ConcreteQAVNDevice(other),
      ConcreteSCSIDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      identity_(other.identity_),
      flags_(other.flags_)
{
}

ArrayController::~ArrayController() = default;

void ArrayController::SetIdentifyFlags(const Common::copy_ptr<_IDENTIFY_CONTROLLER> &reply)
{
    const auto controllerFlags = replyField<uint8_t>(reply, offsetof(_IDENTIFY_CONTROLLER, bControllerFlags));
    const auto features = replyField<uint8_t>(reply, kFeaturesByte5);
    const auto moreFlags = replyField<uint8_t>(reply, offsetof(_IDENTIFY_CONTROLLER, bMoreControllerFlags));
    const auto yetMoreFlags = replyField<uint32_t>(reply, offsetof(_IDENTIFY_CONTROLLER, dwYetMoreControllerFlags));
    // This bit and bit 7 of controllerFlags count when clear, the others when set. A reply too
    // short to hold any of these bytes reads as 0, which makes raid5 and controllerFlagsBit7Clear
    // true and the rest false.
    flags_.raid5 = (yetMoreFlags & 0x01) == 0;
    flags_.raidJmv = (features & 0x02) != 0;
    // For example, moreFlags 0x30 sets driveGroups and sasFeatures and leaves the flags of bits 6
    // and 7 false.
    flags_.driveGroups = (moreFlags & 0x10) != 0;
    flags_.sasFeatures = (moreFlags & 0x20) != 0;
    flags_.moreControllerFlagsBit6 = (moreFlags & 0x40) != 0;
    flags_.largeLogicalDrives = (moreFlags & 0x80) != 0;
    flags_.controllerFlagsBit7Clear = (controllerFlags & 0x80) == 0;
}

void ArrayController::SetFailed(const Common::string &state)
{
    SetAttribute(Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_OK));
    SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_STATE, state));
}

bool ArrayController::IsFirmwareFamilyKestrin()
{
    if (!HasPrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY))
        return false;
    return GetPrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY).toString() ==
           ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN;
}

bool ArrayController::IsSameDevice(Core::Device *other)
{
    auto *controller = dynamic_cast<ArrayController *>(other);
    return controller != nullptr && controller->identity_ == identity_;
}

Common::string ArrayController::BuildUniqueId()
{
    return "AC:" + identity_;
}

void ArrayController::UpdateFrom(Core::DevicePtr twin)
{
    // Runs before the cast, so the old attributes go even when the twin is no controller or read
    // no limits.
    ClearAttributes();
    auto *fresh = dynamic_cast<ArrayController *>(twin.get());
    if (fresh == nullptr)
        return;
    // A twin built while its identification failed read neither its flags nor its limits: those of
    // an earlier discovery stay. One that read them replaces the defaults of a controller first
    // built without them, and the sizes learnt under those defaults.
    if (!fresh->limitsRead())
        return;
    flags_ = fresh->flags_;
    takeLimits(*fresh);
}

bool ArrayController::AddChild(Core::DevicePtr child)
{
    Core::DeviceList::iterator position = EndChildren();
    if (!isArray(*child)) {
        position = BeginChildren();
        // Stops at the first array, or at the end when there is none. With children P, A1, A2,
        // where A1 and A2 are arrays, a new non-array Q gives P, Q, A1, A2, while a new array goes
        // after A2.
        while (position != EndChildren() && !isArray(**position))
            ++position;
    }
    InsertChild(position, child);
    return true;
}

Core::OperationReturn ArrayController::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
