#include "platform/ostrel/ExternalControllerScsi.h"

#include "platform/ostrel/IdentificationPage.h"

#include <array>

namespace OstrelSim {

namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kIdentificationPage = 0x83;
constexpr uint8_t kStorageArrayController = 0x0C;
// The vendor-specific designator names the controller's TBM address in its last four bytes.
constexpr std::size_t kTbmDesignator = 20;

// Its WWID as the first NAA designator, its TBM address in a vendor-specific one, then the
// enclosure's address as a second NAA designator when the description names one.
void inquiry(Exchange &exchange)
{
    std::span<const uint8_t> cdb = exchange.request().cdb;
    if (!asksVitalProductData(cdb) || cdb[2] != kIdentificationPage) {
        exchange.refuseField();
        return;
    }
    const TargetModel &model = *exchange.device().target;
    IdentificationPage page(kStorageArrayController);
    page.add(IdentificationPage::kNaa, model.wwid);
    std::array<uint8_t, kTbmDesignator> tbm{'T', 'B', 'M'};
    std::copy(model.tbmAddress.begin(), model.tbmAddress.end(), tbm.end() - model.tbmAddress.size());
    page.add(IdentificationPage::kVendorSpecific, tbm);
    if (model.enclosureAddress)
        page.add(IdentificationPage::kNaa, *model.enclosureAddress);
    sendInquiryReply(exchange, page.bytes());
}

} // namespace

void addExternalControllerScsi(ResponderTable &table)
{
    table.add(DeviceKind::ExternalController, RequestFamily::Scsi, kInquiry, inquiry);
}

} // namespace OstrelSim
