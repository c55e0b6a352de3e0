/*
 * Answers a controller's BMIC 0x92 with one record built from the addressed device's description.
 * The handler checks the target first, then fills the standard inquiry, the serial-number page and
 * the maker's inquiry from the same TargetModel, so that they agree, and sends the record whole.
 */
#include "platform/ostrel/SpecialInquiry.h"

#include "commands/payloads/PassThroughSpecialInquiry.h"
#include "platform/ostrel/PayloadFields.h"
#include "platform/ostrel/PhysicalDeviceIdentify.h"

#include <algorithm>

namespace OstrelSim {
namespace {

using PayloadFields::putText;

constexpr uint8_t kPassThroughSpecialInquiry = 0x92;
constexpr uint8_t kSerialNumberPage = 0x80;

template <class Inquiry>
void putIdentity(Inquiry &inquiry, const TargetModel &target)
{
    // The type can change at run time: after a MODE SELECT has switched a tape to 5, both
    // inquiries of the reply answer 5.
    inquiry.deviceInfo[0] = target.peripheralType;
    putText(inquiry.sVendorID, target.vendorId, ' ');
    putText(inquiry.sProductID, target.productId, ' ');
    putText(inquiry.sProductRevisionLevel, target.firmwareRevision, ' ');
}

void passThroughSpecialInquiry(Exchange &exchange)
{
    const Device *device = numberedTarget(exchange, false);
    if (device == nullptr || device->kind != DeviceKind::TapeDrive) {
        exchange.refuseField();
        return;
    }
    const TargetModel &target = *device->target;
    // Zeroed first, so that whatever is not filled below goes out as 0.
    _PASS_THROUGH_SPECIAL_INQUIRY reply{};
    reply.dwNumberInquiryCommands = 3;
    putIdentity(reply.standardInquiryResponse, target);
    // Vendor bytes longer than the field are cut; shorter ones leave zeros after them.
    std::copy_n(target.vendorSpecific.begin(),
                std::min(target.vendorSpecific.size(), sizeof reply.standardInquiryResponse.bVendorSpecific2),
                reply.standardInquiryResponse.bVendorSpecific2);
    reply.deviceInformationResponse.bDeviceType = target.peripheralType;
    reply.deviceInformationResponse.bPageCode = kSerialNumberPage;
    reply.deviceInformationResponse.bPageLength = static_cast<uint8_t>(target.serialNumber.size());
    putText(reply.deviceInformationResponse.sSerialNumber, target.serialNumber);
    putIdentity(reply.velmorInquiryResponse, target);
    exchange.sendRecord(reply);
}

} // namespace

void addSpecialInquiry(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kPassThroughSpecialInquiry, passThroughSpecialInquiry);
    }
}

} // namespace OstrelSim
