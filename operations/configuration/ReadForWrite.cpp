#include "operations/configuration/ReadForWrite.h"

#include "operations/configuration/ConfigurationRefresh.h"

#include "core/Vocabulary.h"
#include "core/WriteLedger.h"

namespace Operations {

bool ReadForWrite(BmicCommand &command, BMICDevice &facet, Core::OperationReturn &result)
{
    if (!result.IsSuccess())
        return false;
    const Core::WriteLedger::Scope reads;
    if (command.execute(facet))
        return true;
    // Every failed read is noted as refused; a status row that reads the failure as a success does
    // not bring the reply.
    if (!EndsAtRefusedRead(reads, result)) {
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        Core::WriteLedger::RequireRefresh();
    }
    return false;
}

} // namespace Operations
