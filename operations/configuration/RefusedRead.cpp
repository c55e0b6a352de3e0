#include "operations/configuration/RefusedRead.h"

#include "operations/configuration/AutoConfigurationVocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"

namespace Operations {

bool RefuseUnread(const Common::string &unread, const Core::DevicePtr &device, Core::OperationReturn &result)
{
    RefuseRead(unread + ": read failed",
               device.get() != nullptr ? device->GetAttribute(ATTR_NAME_UNIQUE_ID) : Common::string(), result);
    return false;
}

namespace {

void nameRefusal(const Common::string &read, const Common::string &deviceId, Core::AttributeSubscriber &receiver)
{
    Core::AttributePublisher::PublishAttribute(receiver, Core::Attribute(ATTR_NAME_REFUSED_READ, read));
    if (!deviceId.empty())
        Core::AttributePublisher::PublishAttribute(receiver, Core::Attribute(ATTR_NAME_REFUSED_DEVICE, deviceId));
}

} // namespace

void RefuseRead(const Common::string &read, const Common::string &deviceId, Core::OperationReturn &result)
{
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    nameRefusal(read, deviceId, result);
    Core::WriteLedger::RequireRefresh();
}

bool NamesRefusedRead(const Core::WriteLedger::Scope &reads, Core::AttributeSubscriber &offer)
{
    if (reads.Refused().empty())
        return false;
    nameRefusal(reads.Refused().front(), reads.RefusingDevices().front(), offer);
    return true;
}

} // namespace Operations
