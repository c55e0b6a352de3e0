/*
 * Keeps one process-wide callback that installBootControllerQuery replaces and queryBootController
 * calls.
 */
#include "operations/discovery/BootControllerQuery.h"

#include <utility>

namespace Operations {

namespace {

BootControllerQuery &installedQuery()
{
    // A local static is built on first use, so installing works even during static initialisation.
    static BootControllerQuery query;
    return query;
}

} // namespace

void installBootControllerQuery(BootControllerQuery query)
{
    installedQuery() = std::move(query);
}

std::optional<bool> queryBootController(uint8_t slot, uint32_t boardId)
{
    const BootControllerQuery &query = installedQuery();
    return query ? query(slot, boardId) : std::nullopt;
}

} // namespace Operations
