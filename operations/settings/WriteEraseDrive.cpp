/*
 * Asks a controller to erase a drive by packing the request into one 16-bit value. The filter
 * decides whether a device is offered the operation, GetCapability describes the arguments for it,
 * and the visits for physical and logical drives both end in Erase, differing in the kind flag and
 * in which number identifies the drive. Erase turns the arguments into the value and hands it to
 * sendEraseEntry together with a result that starts as success. The operation keeps no state of
 * its own between these steps.
 */
#include "operations/settings/WriteEraseDrive.h"

#include "operations/settings/DeviceVocabulary.h"
#include "operations/settings/EraseControlFilter.h"
#include "operations/settings/EraseStateRequest.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <initializer_list>

namespace Operations {
namespace {

// Both bits share one value with the pattern code. The codes in the table below use neither bit 0
// nor bit 15, so the three parts can be joined with OR without disturbing each other; a new code
// must keep those bits clear.
constexpr uint16_t kEraseRequest = 0x0001;
constexpr uint16_t kDeleteBit = 0x8000;

struct PatternRow {
    const char *value;
    uint16_t code;
};

// Pattern 1 is understood here although GetCapability does not list it, so a caller that names it
// gets code 0x00. The order of the rows matters: patternCode takes its fallback from index 1.
const PatternRow patterns[] = {
    {ATTR_VALUE_ERASE_PATTERN_1, 0x00},
    {ATTR_VALUE_ERASE_PATTERN_2, 0x20},
    {ATTR_VALUE_ERASE_PATTERN_3, 0x40},
    {ATTR_VALUE_ERASE_PATTERN_4, 0x60},
};

// Any other text asks for pattern 2, as the controller's default.
uint16_t patternCode(const Common::string &text)
{
    for (const PatternRow &row : patterns) {
        if (text == row.value)
            return row.code;
    }
    return patterns[1].code;
}

// Goes up to the device's controller first and then searches below it for one of type array
// controller. The answer is null both when there is no controller above and when the search finds
// nothing, so callers have one case to test.
Core::DevicePtr arrayControllerOf(const Core::DevicePtr &device)
{
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return controller;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// An absent erase status means no erase stands in the way. Any reported status other than aborted
// or failed counts as one that does, so a new erase can follow a broken one without the attribute
// having to disappear first.
bool eraseRunsOn(const Core::DevicePtr &drive)
{
    return drive->HasAttribute(ATTR_NAME_ERASE_STATUS) &&
           !drive->HasAttributeValue(ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_ABORTED) &&
           !drive->HasAttributeValue(ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_FAILED);
}

bool hasStatusOf(const Core::DevicePtr &drive, std::initializer_list<const char *> statuses)
{
    for (const char *status : statuses) {
        if (drive->HasAttributeValue(ATTR_NAME_STATUS, status))
            return true;
    }
    return false;
}

class WriteEraseDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // The order of the tests fixes which reason is reported: write permission first, then the
        // controller's erase support, then the state of the drive itself. A device with no array
        // controller gets the same reason as one whose controller lacks the feature.
        Core::FilterReturn answer = EraseControlFilter::WriteAllowed(device);
        if (!answer.IsAvailable())
            return answer;
        const Core::DevicePtr controller = arrayControllerOf(device);
        if (controller.get() == nullptr || !controller->HasPrivateAttributeValue(ATTR_NAME_DRIVE_ERASE_SUPPORTED,
                                                                                 ATTR_VALUE_DRIVE_ERASE_SUPPORTED_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_NOT_SUPPORTED);
        if (device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
            // The reason given here is the physical drive's, also for a logical drive; only a
            // status other than OK has a reason of its own for logical drives.
            if (eraseRunsOn(device))
                return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_PHYSICAL_DRIVE_NOT_ERASEABLE_FROM_STATUS);
            if (!hasStatusOf(device, {ATTR_VALUE_STATUS_OK}))
                return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_STATUS_NOT_OK);
            return answer;
        }
        if (device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
            // Physical drives are accepted in more states than logical ones: a drive that predicts
            // its failure or is being rebuilt can still be erased.
            if (eraseRunsOn(device) || !hasStatusOf(device, {ATTR_VALUE_STATUS_OK, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE,
                                                             ATTR_VALUE_STATUS_REBUILDING}))
                return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_PHYSICAL_DRIVE_NOT_ERASEABLE_FROM_STATUS);
            return answer;
        }
        // Reached by devices that are neither logical nor physical drives, arrays and array
        // controllers among them, although GetCapability has arguments for those two.
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED);
    }
};

bool hasPhysicalDriveOfType(const Core::DevicePtr &controller, const char *driveType)
{
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DRIVE_TYPE, driveType));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS).get() != nullptr;
}

} // namespace

WriteEraseDrive::WriteEraseDrive() : Core::DeviceOperation(7)
{
}

Common::string WriteEraseDrive::GetName()
{
    return OPERATION_WRITE_ERASE_DRIVE;
}

int WriteEraseDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteEraseDrive::pFilterImpl() const
{
    return Core::FilterPtr(new WriteEraseDriveFilter());
}

// The spare and unassigned arguments are described for the controllers and arrays that have
// such drives; no visit reads them.
Core::CapabilityPtr WriteEraseDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    // Builds a closed argument with two values and adds it to root. Exactly one of the two is
    // marked as default, since the flag is passed on as it is for the second value and negated for
    // the first.
    auto choice = [&root](const char *name, const char *first, const char *second, bool secondIsDefault) {
        Core::CapabilityPtr argument = closedTextArgument(name);
        PublishCapability(argument.get(), argumentValue(first, !secondIsDefault));
        PublishCapability(argument.get(), argumentValue(second, secondIsDefault));
        PublishCapability(root.get(), argument);
    };
    Core::CapabilityPtr pattern = closedTextArgument(ATTR_NAME_ERASE_PATTERN);
    // The default offered here is the pattern patternCode falls back to for unknown text; the two
    // should change together.
    PublishCapability(pattern.get(), argumentValue(ATTR_VALUE_ERASE_PATTERN_2, true));
    PublishCapability(pattern.get(), argumentValue(ATTR_VALUE_ERASE_PATTERN_3, false));
    PublishCapability(pattern.get(), argumentValue(ATTR_VALUE_ERASE_PATTERN_4, false));
    PublishCapability(root.get(), pattern);
    const bool logicalDrive = device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE);
    // Deleting is proposed only where the drive itself has the delete operation, and keeping the
    // drive is the default.
    if (logicalDrive && device->HasOperation(OPERATION_WRITE_DELETE_LOGICAL_DRIVE))
        choice(ATTR_NAME_ERASE_WITH_DELETE, ATTR_VALUE_ERASE_WITH_DELETE_FALSE, ATTR_VALUE_ERASE_WITH_DELETE_TRUE,
               false);
    const bool array = device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY);
    const bool controller = device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    // An array is asked for its spare association, a controller is searched for a drive of spare
    // type. This is the one choice whose default is the true value; the other two default to
    // false.
    if ((array && device->HasAssociation(ASSOCIATION_SPARE_DRIVE)) ||
        (controller && hasPhysicalDriveOfType(device, ATTR_VALUE_DRIVE_TYPE_SPARE)))
        choice(ATTR_NAME_ERASE_SPARE_DRIVES, ATTR_VALUE_ERASE_SPARE_DRIVES_FALSE, ATTR_VALUE_ERASE_SPARE_DRIVES_TRUE,
               true);
    if (controller && hasPhysicalDriveOfType(device, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED))
        choice(ATTR_NAME_ERASE_UNASSIGNED_DRIVES, ATTR_VALUE_ERASE_UNASSIGNED_DRIVES_FALSE,
               ATTR_VALUE_ERASE_UNASSIGNED_DRIVES_TRUE, false);
    return root;
}

Core::OperationReturn WriteEraseDrive::Visit(Schema::ArrayController &)
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS));
}

Core::OperationReturn WriteEraseDrive::Visit(Schema::Array &)
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS));
}

Core::OperationReturn WriteEraseDrive::Visit(Schema::LogicalDrive &drive)
{
    return Erase(false, drive.GetDriveNumber(), drive);
}

Core::OperationReturn WriteEraseDrive::Visit(Schema::PhysicalDrive &drive)
{
    return Erase(true, drive.GetDeviceNumber(), drive);
}

Core::OperationReturn WriteEraseDrive::Erase(bool physical, uint16_t number, BMICDevice &facet)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // A missing pattern is an error, unlike an unknown one, which patternCode accepts. The return
    // comes before anything is sent.
    if (!HasArgument(ATTR_NAME_ERASE_PATTERN)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_ERASE_PATTERN, result);
        return result;
    }
    // Pattern 3 gives 0x40, and with the request bit 0x41; when deletion is asked for as well, the
    // value becomes 0x8041. Pattern 1 has code 0x00, so its value is the bare request bit, 0x0001.
    uint16_t value = patternCode(GetArgument(ATTR_NAME_ERASE_PATTERN)) | kEraseRequest;
    if (HasArgumentValue(ATTR_NAME_ERASE_WITH_DELETE, ATTR_VALUE_ERASE_WITH_DELETE_TRUE))
        value |= kDeleteBit;
    sendEraseEntry(facet, {physical, number, value}, result);
    return result;
}

} // namespace Operations
