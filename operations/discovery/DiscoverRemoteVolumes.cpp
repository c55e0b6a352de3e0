/*
 * Turns the remote logical drives listed under a controller's handle into child devices of that
 * controller. The iterator is both the list and the reader: it yields opaque volume pointers, and
 * its getters fetch the details of the one passed in.
 */
#include "operations/discovery/DiscoverRemoteVolumes.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"

#include "schema/ArrayController.h"
#include "schema/RemoteVolume.h"
#include "transport/enumerators/RemoteLogicalDriveIterator.h"

namespace Operations {

DiscoverRemoteVolumes::DiscoverRemoteVolumes() : Core::DeviceOperation(7)
{
}

Common::string DiscoverRemoteVolumes::GetName()
{
    return OPERATION_DISCOVER_REMOTE_VOLUMES;
}

int DiscoverRemoteVolumes::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverRemoteVolumes::Visit(Schema::ArrayController &controller)
{
    // The cast selects the handle of the BMIC base. A null handle ends the visit as a success
    // before the iterator is built.
    void *handle = static_cast<ConcreteBMICDevice &>(controller).getHandle();
    if (handle == nullptr)
        return Core::OperationReturn();
    RemoteLogicalDriveIterator volumes(handle);
    for (void *volume : volumes) {
        Core::DevicePtr made(new Schema::RemoteVolume());
        AttributeWriter writer(*made);
        writer.text(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, volumes.getUniqueIdentifier(volume));
        writer.number(ATTR_NAME_VOLUME_NUMBER, volumes.getLogicalDriveNumber(volume));
        writer.text(ATTR_NAME_VOLUME_IN_USE,
                    volumes.getInUseFlag(volume) != 0 ? ATTR_VALUE_VOLUME_IN_USE_TRUE : ATTR_VALUE_VOLUME_IN_USE_FALSE);
        writer.text(ATTR_NAME_VOLUME_ACCESS_NAME, volumes.getLabel(volume));
        writer.text(ATTR_NAME_VOLUME_ENCLOSURE_PRODUCT_ID, volumes.getEnclosureProductId(volume));
        writer.text(ATTR_NAME_VOLUME_ENCLOSURE_WWID, volumes.getEnclosureWWID(volume));
        // The volume joins the tree after its attributes are written, so it does not appear there
        // half described.
        controller.AddChildDevice(made);
    }
    return Core::OperationReturn();
}

} // namespace Operations
