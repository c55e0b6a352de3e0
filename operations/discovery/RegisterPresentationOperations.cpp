/*
 * Ties ten device type values to the operation classes that supply their display names and hands
 * the whole table to the core in one call. Each row joins a type value, listOf for the schema
 * class and creatorOf for the operation class, so a new device type needs only a new row here.
 */
#include "operations/discovery/RegisterPresentationOperations.h"

#include "operations/discovery/ReadArrayControllerPresentation.h"
#include "operations/discovery/ReadArrayPresentation.h"
#include "operations/discovery/ReadFailedArrayControllerPresentation.h"
#include "operations/discovery/ReadHostBusAdapterPresentation.h"
#include "operations/discovery/ReadPhysicalDrivePresentation.h"
#include "operations/discovery/ReadSEPPresentation.h"
#include "operations/discovery/ReadStorageEnclosurePresentation.h"
#include "operations/discovery/ReadStorageSystemPresentation.h"

#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/PhysicalDrive.h"

namespace Operations {

namespace {

using Core::creatorOf;
using Core::listOf;
using namespace Schema;

// Two classes serve two types each; the first row of each keeps the class's creator.
const Core::OperationRow rows[] = {
    {ATTR_VALUE_TYPE_ARRAY, listOf<Array>, creatorOf<ReadArrayPresentation>},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, listOf<ArrayController>, creatorOf<ReadArrayControllerPresentation>},
    {ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER, listOf<FailedArrayController>,
     creatorOf<ReadFailedArrayControllerPresentation>},
    {ATTR_VALUE_TYPE_HBA, listOf<HostBusAdapter>, creatorOf<ReadHostBusAdapterPresentation>},
    {ATTR_VALUE_TYPE_NON_PELLISARRAY_PHYSICAL_DRIVE, listOf<NonPellisArrayPhysicalDrive>,
     creatorOf<ReadPhysicalDrivePresentation>},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, listOf<PhysicalDrive>, creatorOf<ReadPhysicalDrivePresentation>},
    {ATTR_VALUE_TYPE_SEP, listOf<SEP>, creatorOf<ReadSEPPresentation>},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, listOf<StorageSystem>, creatorOf<ReadStorageSystemPresentation>},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, listOf<StorageEnclosure>, creatorOf<ReadStorageEnclosurePresentation>},
    {ATTR_VALUE_TYPE_NON_PELLISARRAY_CONTROLLER, listOf<NonPellisArrayController>,
     creatorOf<ReadHostBusAdapterPresentation>},
};

} // namespace

// The table is constant and has no state of its own here; whatever the registration keeps lives in
// the core.
void registerPresentationOperations()
{
    // Rows go over in table order, which matters for the classes listed twice:
    // ReadPhysicalDrivePresentation first appears in the non-PellisArray drive row and
    // ReadHostBusAdapterPresentation in the HBA row, so moving the later row ahead changes which
    // one keeps the creator.
    Core::registerOperationRows(rows);
}

} // namespace Operations
