/*
 * Decides whether a drive number belongs on the visited device, and finds the library's handle for
 * such a number. The placement test reads the cage map in opposite senses for cages and
 * controllers. LibraryDrives walks the library once, in its constructor, and later lookups use the
 * map collected then.
 */
#include "operations/discovery/DrivePlacement.h"

#include "operations/common/DriveVocabulary.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/enumerators/PhysicalDriveIterator.h"
#include "transport/enumerators/TapeDriveIterator.h"

namespace Operations {

namespace {

template <class Iterator>
void collect(void *controller, Common::map<uint32_t, void *> &handles)
{
    Iterator drives(controller);
    for (void *drive : drives) {
        const uint32_t number = drives.getInfo(drive);
        // Tested before the assignment because operator[] would replace the handle already stored.
        if (handles.find(number) == handles.end())
            handles[number] = drive;
    }
}

} // namespace

bool PlacedHere(Core::Device &visited, const PhysicalDriveMap &cages, unsigned number)
{
    if (visited.HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_DRIVE_CAGE))
        return cages.IsSet(number);
    // The opposite of the cage's test: with the same map, a number set in it is refused here and
    // accepted on a cage, so the drive is not placed twice.
    if (visited.HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER) ||
        visited.HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
        return !cages.IsSet(number);
    return false;
}

Core::FilterReturn LocalControllersOnly(const Core::DevicePtr &device)
{
    Core::FilterReturn answer;
    if (device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER) &&
        !device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL))
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    return answer;
}

LibraryDrives::LibraryDrives(const Core::DevicePtr &controller, uint32_t driveClass, bool enclosureAddressing)
    : enclosureAddressing_(enclosureAddressing)
{
    // A controller that is not a ConcreteBMICDevice, or has no handle, leaves the map empty, and
    // handleOf then answers null for every number.
    auto *facet = dynamic_cast<ConcreteBMICDevice *>(controller.get());
    if (facet == nullptr || facet->getHandle() == nullptr)
        return;
    // Any class other than tape is collected as physical drives.
    if (driveClass == OSTREL_CLASS_TAPE_DRIVE)
        collect<TapeDriveIterator>(facet->getHandle(), handles_);
    else
        collect<PhysicalDriveIterator>(facet->getHandle(), handles_);
}

void *LibraryDrives::handleOf(unsigned number) const
{
    // Without enclosure addressing, drive 5 is looked up as 133.
    const auto found = handles_.find(libraryNumber(number));
    return found == handles_.end() ? nullptr : found->second;
}

} // namespace Operations
