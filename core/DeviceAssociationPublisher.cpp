/*
 * Forwards the association to the receiver's AddAssociation and hands back its answer, false when
 * not kept.
 */
#include "core/DeviceAssociationPublisher.h"

#include "core/DeviceAssociation.h"

namespace Core {

bool DeviceAssociationPublisher::Publish(DeviceAssociationSubscriber *receiver, DeviceAssociationPtr association)
{
    return receiver->AddAssociation(association);
}

} // namespace Core
