/*
 * Replaces the serial number inside an enclosure's chassis block. The filter and GetCapability
 * work from the enclosure's attributes, while Visit talks to the hardware through the storage
 * system that controls the enclosure. It checks the text first, then reads the block, changes the
 * serial field, writes the block back and reads it again. The three commands share one buffer, so
 * their order matters.
 */
#include "operations/settings/WriteSetStorageEnclosureSerialNumber.h"

#include "operations/settings/SupportedDriveCages.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/SetArgumentStatus.h"

#include "commands/CommandRunners.h"
#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"
#include "transport/ConcreteC5PassThroughDevice.h"
#include "transport/ReadChassisSerialNumber.h"
#include "transport/WriteChassisSerialNumber.h"

#include <cctype>
#include <cstring>
#include <optional>

namespace Operations {
namespace {

// These limits serve the filter, the published range and the check of the argument, so a change
// here moves all three.
constexpr int kShortest = 10;
constexpr int kPadded = 11;
constexpr int kLongest = 12;
// The field's place comes from the read command but is also used to fill the block for the write,
// so both commands must agree on the layout.
constexpr std::size_t kSerialAt = ReadChassisSerialNumber::kSerialNumberOffset;
constexpr std::size_t kSerialLength = ReadChassisSerialNumber::kSerialNumberLength;

bool isStorageSystem(const Core::DevicePtr &device)
{
    return device.get() != nullptr && device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
}

// A serial number that has been written can be written again; one of another length cannot.
bool isChangeable(Core::Device &enclosure)
{
    if (!enclosure.HasAttribute(ATTR_NAME_SERIAL_NUMBER))
        return false;
    const int length = enclosure.GetAttribute(ATTR_NAME_SERIAL_NUMBER).size();
    // An empty serial number may be filled in for the first time. Lengths of 9 or 13 are refused,
    // while a padded one of 12 still passes.
    return length == 0 || (length >= kShortest && length <= kLongest);
}

class SetStorageEnclosureSerialNumberFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::DevicePtr system = Schema::FindController(device);
        // This must come before the drive cage check, as it also catches a device for which no
        // controller was found.
        if (!isStorageSystem(system))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        if (!hasSupportedDriveCages(*device, system))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_SUPPORTED_DRIVE_CAGE_NOT_FOUND);
        if (!isChangeable(*device))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_SERIAL_NUMBER_NOT_CHANGEABLE);
        return Core::FilterReturn();
    }
};

// The text as the block takes it: upper case, 11 characters padded to 12; none when it is not 10
// to 12 letters and digits.
std::optional<Common::string> blockSerial(const Common::string &text)
{
    const int length = text.size();
    if (length < kShortest || length > kLongest)
        return std::nullopt;
    for (int at = 0; at < length; ++at) {
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char above 127 can have. Blanks and punctuation are refused here.
        if (std::isalnum(static_cast<unsigned char>(text[at])) == 0)
            return std::nullopt;
    }
    Common::string serial = text.toUpper();
    // "abc12345678" becomes "ABC12345678 ", while texts of 10 or 12 characters keep their length.
    if (length == kPadded)
        serial += " ";
    return serial;
}

} // namespace

WriteSetStorageEnclosureSerialNumber::WriteSetStorageEnclosureSerialNumber() : Core::DeviceOperation(7)
{
}

Common::string WriteSetStorageEnclosureSerialNumber::GetName()
{
    return OPERATION_WRITE_SET_STORAGE_ENCLOSURE_SERIAL_NUMBER;
}

int WriteSetStorageEnclosureSerialNumber::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetStorageEnclosureSerialNumber::pFilterImpl() const
{
    return Core::FilterPtr(new SetStorageEnclosureSerialNumberFilter());
}

Core::CapabilityPtr WriteSetStorageEnclosureSerialNumber::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    // The range is open because the text is free; the two attributes added next carry the limits
    // on its length.
    Core::CapabilityPtr argument = argumentClass(ATTR_NAME_SERIAL_NUMBER, ATTR_VALUE_INSTANCE_TYPE_STRING,
                                                 ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    PublishAttribute(argument.get(), Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(kLongest)));
    PublishAttribute(argument.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, Common::toString(kShortest)));
    const Common::string current = device->HasAttribute(ATTR_NAME_SERIAL_NUMBER)
                                       ? device->GetAttribute(ATTR_NAME_SERIAL_NUMBER)
                                       : Common::string();
    // The present serial number is the single value offered, and it is an empty text when the
    // enclosure reports none.
    PublishCapability(argument.get(), argumentValue(current.c_str(), true, true));
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteSetStorageEnclosureSerialNumber::Visit(Schema::StorageEnclosure &enclosure)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_SERIAL_NUMBER)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_SERIAL_NUMBER, result);
        return result;
    }
    // The text is checked before the controller is looked up, so a bad one is reported on any
    // enclosure and no command is sent.
    const std::optional<Common::string> serial = blockSerial(GetArgument(ATTR_NAME_SERIAL_NUMBER));
    if (!serial) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_SERIAL_NUMBER, result);
        return result;
    }
    const Core::DevicePtr controlling = Schema::FindController(enclosure.GetParent());
    // The cast gives null for an empty pointer or another class. Both the type attribute and the
    // class must fit before the handle is used.
    auto *system = dynamic_cast<Schema::StorageSystem *>(controlling.get());
    if (!isStorageSystem(controlling) || system == nullptr)
        return result;
    ConcreteC5PassThroughDevice passThrough(system->ConcreteSCSIDevice::getHandle(), enclosure.GetFlag());
    unsigned char block[ReadChassisSerialNumber::kBlockLength] = {};
    ReadChassisSerialNumber read(block);
    // Going on after a failed read would write back a block that may still be zeros and lose what
    // the enclosure holds outside the serial field.
    if (!runScsiCommand(read, &passThrough, result) || !result.IsSuccess())
        return result;
    // Clears the whole field so that a shorter serial number leaves no tail of a longer one. After
    // a 12-character serial, one of 10 is followed by zeros.
    std::memset(block + kSerialAt, 0, kSerialLength);
    // Copies the characters without the terminator, at most 12 bytes, so the field must be at
    // least that long.
    std::memcpy(block + kSerialAt, serial->c_str(), static_cast<std::size_t>(serial->size()));
    // The command takes the whole block, so the bytes around the serial field go back as they were
    // read.
    WriteChassisSerialNumber write(block);
    runScsiCommand(write, &passThrough, result);
    ReadChassisSerialNumber again(block);
    runScsiCommand(again, &passThrough, result);
    return result;
}

} // namespace Operations
