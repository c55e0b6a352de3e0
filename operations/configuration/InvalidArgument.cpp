/*
 * Starts from a success result and has SetArgumentStatus put the invalid-argument status and the
 * argument's name into it.
 */
#include "operations/configuration/InvalidArgument.h"

#include "operations/common/SetArgumentStatus.h"

#include "core/Vocabulary.h"

namespace Operations {

Core::OperationReturn invalidArgument(const char *name)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, name, result);
    return result;
}

} // namespace Operations
