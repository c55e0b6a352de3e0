#include "operations/configuration/ConfigurationRefresh.h"

#include "operations/configuration/AutoConfigurationVocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"

namespace Operations {

bool ReenumeratesCleanly(const Core::DevicePtr &device)
{
    const Core::OperationReturnList results = device->Reenumerate(Core::Device::ReenumeratePredicate());
    for (const Core::OperationReturn &each : results)
        if (!each.IsSuccess())
            return false;
    return true;
}

void RefreshController(const Core::DevicePtr &changed, Core::OperationReturn &result)
{
    const Core::DevicePtr controller = Schema::FindController(changed);
    if (controller.get() == nullptr || !ReenumeratesCleanly(controller))
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
}

bool EndsAtRefusedRead(const Core::WriteLedger::Scope &reads, Core::OperationReturn &result)
{
    if (reads.Refused().empty())
        return false;
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_REFUSED_READ, reads.Refused().front()));
    Core::WriteLedger::RequireRefresh();
    return true;
}

} // namespace Operations
