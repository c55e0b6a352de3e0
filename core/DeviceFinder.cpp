/*
 * Walks the device tree from a root and tests each device it reaches against the criteria added
 * beforehand. FindFirst recurses through FindFirstFrom and stops at the first match. FindAll
 * alternates between Collect, which checks the deleted mark, and CollectFrom, which tests the
 * device and calls Collect for the next ones; as Collect is virtual, an override takes part in
 * each step of the walk.
 */
#include "core/DeviceFinder.h"

namespace Core {

namespace {

// Every entry is tested, also after one failed: a filter may be asked for its answer's sake.
template <class List, class Test>
bool holdsForAll(const List &entries, Test test)
{
    // An empty list gives 0 held of 0 entries, so a kind of criterion that was not added accepts
    // the device.
    unsigned held = 0;
    for (const typename List::value_type &entry : entries) {
        if (test(entry))
            ++held;
    }
    return held == entries.size();
}

} // namespace

void DeviceFinder::AddAttribute(const Attribute &criterion)
{
    attributes_.insert(criterion);
}

void DeviceFinder::AddOperation(const Common::string &name)
{
    operations_.push_back(name);
}

void DeviceFinder::AddAssociation(const Common::string &name)
{
    associations_.push_back(name);
}

void DeviceFinder::AddFilter(const FilterPtr &filter)
{
    filters_.push_back(filter);
}

bool DeviceFinder::Matches(const DevicePtr &device)
{
    // Within one group each entry is tested, but the groups are joined by &&: a failed group keeps
    // the later ones from running. Filters are therefore applied only to devices that passed the
    // attribute and operation criteria.
    return holdsForAll(attributes_,
                       [&](const Attribute &criterion) {
                           return device->HasAttribute(criterion.first) &&
                                  device->GetAttribute(criterion.first) == criterion.second.toString();
                       }) &&
           holdsForAll(operations_, [&](const Common::string &name) { return device->HasOperation(name); }) &&
           holdsForAll(filters_, [&](const FilterPtr &filter) { return filter->Apply(device).IsAvailable(); }) &&
           holdsForAll(associations_, [&](const Common::string &name) { return device->HasAssociation(name); });
}

DevicePtr DeviceFinder::FindFirst(int scope)
{
    return FindFirstFrom(root_, scope);
}

DevicePtr DeviceFinder::FindFirstFrom(const DevicePtr &device, int scope)
{
    // Holds for the root as well: a deleted root gives null in every scope, even when it would
    // match.
    if (!device->IsValid())
        return DevicePtr();
    if (Matches(device))
        return device;
    if (scope == SCOPE_ANCESTORS) {
        // A parent that has itself left the tree has no pointer to hand out: the walk ends there.
        DevicePtr parent = device->GetParent();
        return parent.get() == nullptr ? parent : FindFirstFrom(parent, scope);
    }
    if (scope != SCOPE_DESCENDANTS)
        return DevicePtr();
    // Depth first: with children A and B, a match anywhere below A is returned before B is tested.
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it) {
        DevicePtr found = FindFirstFrom(*it, scope);
        if (found.get() != nullptr)
            return found;
    }
    return DevicePtr();
}

void DeviceFinder::FindAll(DeviceList &found, int scope)
{
    Collect(root_, found, scope);
}

void DeviceFinder::Collect(DevicePtr device, DeviceList &found, int scope)
{
    if (device->IsValid())
        CollectFrom(device, found, scope);
}

void DeviceFinder::CollectFrom(const DevicePtr &device, DeviceList &found, int scope)
{
    if (Matches(device))
        found.push_back(device);
    // Stays null outside the ancestor scope, so the climb is skipped without a second look at the
    // scope.
    DevicePtr parent = scope == SCOPE_ANCESTORS ? device->GetParent() : DevicePtr();
    if (parent.get() != nullptr)
        Collect(parent, found, scope);
    if (scope != SCOPE_DESCENDANTS)
        return;
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it)
        Collect(*it, found, scope);
}

} // namespace Core
