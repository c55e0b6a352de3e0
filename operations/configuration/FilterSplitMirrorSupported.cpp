/*
 * Decides whether mirrors can be split under a device's controller. The first array controller's
 * own split-mirror flag is tried first; failing that, support for drive groups on any array
 * controller is enough, but only offline. Both routes end in the same online-or-offline check.
 */
#include "operations/configuration/FilterSplitMirrorSupported.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"

namespace Operations {
namespace {

// Support that is not online counts only while the capability mask is offline; otherwise the
// reason says that online splitting is what is lacking.
Core::FilterReturn onlineOrOffline(bool online)
{
    if (online || IsCapabilityMaskOffline())
        return Core::FilterReturn();
    return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ONLINE_SPLIT_MIRROR_NOT_SUPPORTED);
}

bool supportsDriveGroups(const Core::DevicePtr &device)
{
    const auto *controller = dynamic_cast<const Schema::ArrayController *>(device.get());
    return controller != nullptr && controller->SupportsDriveGroups();
}

} // namespace

Core::FilterReturn FilterSplitMirrorSupported::Evaluate(Core::DevicePtr device)
{
    const Core::DevicePtr controlling = Schema::FindController(device);
    const Core::DevicePtr first = FirstArrayControllerBelow(controlling);
    // Once this flag is set the first controller settles the answer, and the drive groups of the
    // others are not looked at.
    if (first.get() != nullptr &&
        first->HasPrivateAttributeValue(ATTR_NAME_SPLIT_MIRROR_SUPPORTED, ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE))
        return onlineOrOffline(first->HasPrivateAttributeValue(ATTR_NAME_ONLINE_SPLIT_MIRROR_SUPPORTED,
                                                               ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE));
    const Core::DeviceList controllers = DevicesOfTypeBelow(controlling, ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    // An empty list gets its own reason, so that a controller not yet discovered is not reported
    // as one without support.
    if (controllers.empty())
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
    for (const Core::DevicePtr &controller : controllers) {
        // Passing false means that drive groups never give online support: the answer is available
        // with an offline mask and refused without it.
        if (supportsDriveGroups(controller))
            return onlineOrOffline(false);
    }
    return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_JOIN_SPLIT_NOT_SUPPORTED);
}

} // namespace Operations
