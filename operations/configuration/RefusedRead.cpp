/*
 * Builds the failure of a write that lacks a reading it needs. Both refusing functions follow one
 * path: the result is replaced by a failure, the read and its device are published on it, and the
 * write ledger is told that a refresh is due. The two naming functions do the publishing alone, so
 * they also serve receivers that are not failed results.
 */
#include "operations/configuration/RefusedRead.h"

#include "operations/configuration/AutoConfigurationVocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"

namespace Operations {

bool RefuseUnread(const Common::string &unread, const Core::DevicePtr &device, Core::OperationReturn &result)
{
    // The assignment comes before the naming, since it would discard attributes published on the
    // old result.
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    NameUnread(unread, device, result);
    Core::WriteLedger::RequireRefresh();
    return false;
}

void NameRefusal(const Common::string &read, const Common::string &deviceId, Core::AttributeSubscriber &receiver)
{
    Core::AttributePublisher::PublishAttribute(receiver, Core::Attribute(ATTR_NAME_REFUSED_READ, read));
    if (!deviceId.empty())
        Core::AttributePublisher::PublishAttribute(receiver, Core::Attribute(ATTR_NAME_REFUSED_DEVICE, deviceId));
}

void NameUnread(const Common::string &unread, const Core::DevicePtr &device, Core::AttributeSubscriber &receiver)
{
    // A null device yields an empty id, for which NameRefusal leaves the device attribute out.
    NameRefusal(unread + ": read failed",
                device.get() != nullptr ? device->GetAttribute(ATTR_NAME_UNIQUE_ID) : Common::string(), receiver);
}

void RefuseRead(const Common::string &read, const Common::string &deviceId, Core::OperationReturn &result)
{
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    NameRefusal(read, deviceId, result);
    Core::WriteLedger::RequireRefresh();
}

} // namespace Operations
