#pragma once

#include "platform/ostrel/Exchange.h"

#include <cstdint>
#include <span>
#include <vector>

namespace OstrelSim {

// The device identification page (VPD 0x83) that a device's INQUIRY answers: descriptors of the
// binary code set appended in order, the page length kept up to date.
class IdentificationPage {
public:
    static constexpr uint8_t kVendorSpecific = 0x00;
    static constexpr uint8_t kNaa = 0x03;

    explicit IdentificationPage(uint8_t peripheralType);

    void add(uint8_t designatorType, std::span<const uint8_t> designator);
    const std::vector<uint8_t> &bytes() const { return page_; }

private:
    std::vector<uint8_t> page_;
};

// An INQUIRY CDB's allocation length (bytes 3 and 4); 0 for a CDB shorter than 6 bytes.
std::size_t inquiryAllocation(std::span<const uint8_t> cdb);

// Whether the CDB asks for a vital-product-data page; the page code then stands in byte 2.
bool asksVitalProductData(std::span<const uint8_t> cdb);

// Sends the reply cut to the INQUIRY's allocation length.
void sendInquiryReply(Exchange &exchange, std::vector<uint8_t> reply);

} // namespace OstrelSim
