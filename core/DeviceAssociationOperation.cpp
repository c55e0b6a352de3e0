/*
 * Links a device to the devices of one type below a module root. Associate collects the candidates
 * by type text, asks the predicate about each pair and hands an accepted pair to
 * PublishAssociation once for each direction its flags name. AssociateAll does this for several
 * predicates over one root.
 */
#include "core/DeviceAssociationOperation.h"

#include "core/Device.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"

namespace Core {

namespace {

// The search starts at the device itself, so a module root answers itself. Null when the walk up
// meets no module root or ends at a deleted device.
DevicePtr moduleRootAbove(const DevicePtr &device)
{
    DeviceFinder finder(device);
    finder.AddAttribute(Attribute(ATTR_NAME_TYPE, AttributeValue(ATTR_VALUE_TYPE_MOD_ROOT)));
    return finder.FindFirst(DeviceFinder::SCOPE_ANCESTORS);
}

} // namespace

DeviceAssociationOperation::DeviceAssociationOperation(const Common::string &typeName)
    : DeviceOperation(7), typeName_(typeName)
{
}

int DeviceAssociationOperation::Associate(DevicePtr device, AssociationPredicate *predicate, DevicePtr root)
{
    if (root.get() == nullptr)
        root = moduleRootAbove(device);
    // A device that is not below a module root has nothing to search.
    if (root.get() == nullptr)
        return 0;
    DeviceFinder finder(root);
    finder.AddAttribute(Attribute(ATTR_NAME_TYPE, AttributeValue(typeName_)));
    DeviceList candidates;
    finder.FindAll(candidates, DeviceFinder::SCOPE_DESCENDANTS);
    int links = 0;
    for (const DevicePtr &candidate : candidates) {
        if (!predicate->Test(device, candidate))
            continue;
        // The flags are bits: with 3 both tests hold, so one accepted candidate is linked each way
        // and adds 2 to the count.
        if (predicate->GetFlags() & AssociationPredicate::OWNER_HOLDS_CANDIDATE) {
            PublishAssociation(predicate->GetName(), device, candidate);
            ++links;
        }
        if (predicate->GetFlags() & AssociationPredicate::CANDIDATE_HOLDS_OWNER) {
            PublishAssociation(predicate->GetName(), candidate, device);
            ++links;
        }
    }
    return links;
}

int DeviceAssociationOperation::AssociateAll(DevicePtr device, const Common::list<AssociationPredicate *> &predicates,
                                             DevicePtr root)
{
    // Looked up once here, so that the Associate calls need not repeat the walk up for each
    // predicate.
    if (root.get() == nullptr)
        root = moduleRootAbove(device);
    int links = 0;
    for (AssociationPredicate *predicate : predicates)
        links += Associate(device, predicate, root);
    return links;
}

void DeviceAssociationOperation::PublishAssociation(const Common::string &name, DevicePtr owner, DevicePtr member)
{
    DeviceAssociationPtr association = owner->GetAssociation(name);
    if (association.get() != nullptr) {
        DevicePublisher::Publish(association.get(), member);
        return;
    }
    association = DeviceAssociationPtr(new DeviceAssociation(name));
    // The member goes in before the owner gets the association, because a device does not keep one
    // that has no devices.
    DevicePublisher::Publish(association.get(), member);
    DeviceAssociationPublisher::Publish(owner.get(), association);
}

} // namespace Core
