/*
 * Passes the whole write operation table to the core registration in one call.
 */
#include "module/RegisterWriteOperations.h"

#include "module/WriteOperationTable.h"

#include "core/OperationRegistration.h"

namespace Operations {

void RegisterWriteOperations()
{
    Core::registerOperationRows(Core::writeOperationRows());
}

} // namespace Operations
