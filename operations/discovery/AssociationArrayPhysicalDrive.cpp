/*
 * Relates an array to its drives by looking up each drive's device number in the array's drive
 * maps. One predicate template serves three maps, the getter being fixed at compile time. Link
 * runs the three predicates over one LinkBelow call, each under its own association name.
 */
#include "operations/discovery/AssociationArrayPhysicalDrive.h"

#include "operations/common/AssociationVocabulary.h"

#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/PhysicalDrive.h"

namespace Operations {

namespace {

// A drive whose device number is set in one of the array's maps; a number beyond the map is clear.
template <PhysicalDriveMap &(Schema::Array::*Map)()>
class ArrayMapPredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    explicit ArrayMapPredicate(const char *name)
        : AssociationPredicate(name, OWNER_HOLDS_CANDIDATE | CANDIDATE_HOLDS_OWNER)
    {
    }

    bool Test(Core::DevicePtr device, Core::DevicePtr candidate) override
    {
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(candidate.get());
        // Both casts must succeed before the map is touched, so a device that is no Array or a
        // candidate that is no PhysicalDrive simply does not match. A drive numbered 5 matches
        // when bit 5 is set.
        return array != nullptr && drive != nullptr && (array->*Map)().IsSet(drive->GetDeviceNumber());
    }
};

using DataDrivePredicate = ArrayMapPredicate<&Schema::Array::GetDataDrives>;
using SpareDrivePredicate = ArrayMapPredicate<&Schema::Array::GetSpareDrives>;
using TransientDataDrivePredicate = ArrayMapPredicate<&Schema::Array::GetTransientDataDrives>;

} // namespace

void AssociationArrayPhysicalDrive::Link(const Core::DevicePtr &array)
{
    DataDrivePredicate data(ASSOCIATION_DATA_DRIVE);
    SpareDrivePredicate spare(ASSOCIATION_SPARE_DRIVE);
    TransientDataDrivePredicate transient(ASSOCIATION_TRANSIENT_DATA_DRIVE);
    LinkBelow(array, {&data, &spare, &transient}, Schema::FindController(array));
}

} // namespace Operations
