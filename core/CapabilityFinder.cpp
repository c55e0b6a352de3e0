/*
 * Filters a node's children by attribute text. Criteria are gathered first with AddAttribute, then
 * FindAll tests the children against them, and FindFirst takes the head of that full result.
 */
#include "core/CapabilityFinder.h"

namespace Core {

void CapabilityFinder::AddAttribute(const Attribute &criterion)
{
    criteria_.insert(criterion);
}

void CapabilityFinder::FindAll(CapabilityList &found) const
{
    for (CapabilityList::iterator it = node_->BeginChildren(); it != node_->EndChildren(); ++it) {
        if (Matches(**it))
            found.push_back(*it);
    }
}

CapabilityPtr CapabilityFinder::FindFirst() const
{
    CapabilityList found;
    FindAll(found);
    return found.empty() ? CapabilityPtr() : *found.begin();
}

bool CapabilityFinder::Matches(const Capability &candidate) const
{
    for (const Attribute &criterion : criteria_) {
        // Comparing texts lets a criterion holding the number 5 match an attribute holding "5".
        if (!candidate.HasAttributeValue(criterion.first, criterion.second.toString()))
            return false;
    }
    return true;
}

} // namespace Core
