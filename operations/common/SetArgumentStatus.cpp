/*
 * Publishes the status and then the argument name on the result, so a caller can tell which
 * argument was refused and why.
 */
#include "operations/common/SetArgumentStatus.h"

#include "core/Vocabulary.h"

namespace Operations {

void SetArgumentStatus(const Common::string &status, const Common::string &argumentName, Core::OperationReturn &result)
{
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_STATUS, status));
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_ARGUMENT_NAME, argumentName));
}

} // namespace Operations
