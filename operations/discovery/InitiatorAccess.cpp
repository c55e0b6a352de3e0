/*
 * Answers whether a storage system's list of numbered names holds an exact pair of drive number
 * and initiator id.
 */
#include "operations/discovery/InitiatorAccess.h"

#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace Operations {

bool HoldsAccessEntry(Core::Device &system, unsigned short number, Core::Device &initiator)
{
    auto *box = dynamic_cast<Schema::StorageSystem *>(&system);
    if (box == nullptr || !initiator.HasAttribute(ATTR_NAME_INITIATOR_ID))
        return false;
    const Common::string id = initiator.GetAttribute(ATTR_NAME_INITIATOR_ID);
    const auto &entries = box->GetNumberedNames();
    // Both parts must match in the same entry. The number is compared literally, so asking for
    // drive 3 does not find an entry for 65535; that takes a second call with kEveryLogicalDrive.
    return std::any_of(entries.begin(), entries.end(), [&](const Schema::StorageSystem::NumberedName &entry) {
        return entry.first == number && entry.second == id;
    });
}

} // namespace Operations
