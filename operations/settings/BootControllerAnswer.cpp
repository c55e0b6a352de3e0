/*
 * Registers a callback for the boot controller query. Installing it reads nothing: the driver
 * check and the lookup run at each query.
 */
#include "operations/settings/BootControllerAnswer.h"

#include "operations/settings/ControllerOrderTable.h"
#include "operations/settings/SystemRomVariables.h"

#include "operations/discovery/BootControllerQuery.h"

namespace Operations {

void InstallBootControllerAnswer()
{
    installBootControllerQuery([](uint8_t slot, uint32_t boardId) -> std::optional<bool> {
        // No value means the order is unknown, which differs from false.
        if (!Collection::IsHealthDriverPresent())
            return std::nullopt;
        return Collection::ControllerOrderTable::IsFirst(slot, boardId);
    });
}

} // namespace Operations
