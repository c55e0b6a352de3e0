#include "operations/configuration/RefusedRead.h"

#include "operations/configuration/AutoConfigurationVocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"

namespace Operations {

bool RefuseUnread(const Common::string &unread, Core::OperationReturn &result)
{
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    Core::AttributePublisher::PublishAttribute(result,
                                               Core::Attribute(ATTR_NAME_REFUSED_READ, unread + ": read failed"));
    Core::WriteLedger::RequireRefresh();
    return false;
}

} // namespace Operations
