/*
 * Undoes an array's hold on its spares in three places: the drive type each spare shows, the
 * array's spare map and the association. The association is walked first, because it leads to the
 * drives, and removed last.
 */
#include "operations/configuration/ArraySpares.h"

#include "operations/common/AssociationVocabulary.h"

#include "core/AttributePublisher.h"
#include "core/DeviceAssociation.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

namespace Operations {

void ReleaseArraySpares(Schema::Array &array)
{
    Core::DeviceAssociationPtr spares = array.GetAssociation(ASSOCIATION_SPARE_DRIVE);
    // Without the association the spare map is left untouched too.
    if (spares.get() == nullptr)
        return;
    for (Core::DeviceList::iterator spare = spares->BeginDevices(); spare != spares->EndDevices(); ++spare)
        Core::AttributePublisher::PublishAttribute(
            **spare, Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
    PhysicalDriveMap emptied = array.GetSpareDrives();
    emptied.Clear();
    array.SetSpareDrives(emptied);
    array.RemoveAssociation(ASSOCIATION_SPARE_DRIVE);
}

} // namespace Operations
