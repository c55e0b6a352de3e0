/*
 * Builds the INQUIRY identification page piece by piece and cuts INQUIRY replies to the length the
 * CDB allows. The constructor lays down the four-byte header and every added descriptor rewrites
 * the page length, so the bytes form a complete page after each addition.
 */
#include "platform/ostrel/IdentificationPage.h"

#include <algorithm>

namespace OstrelSim {

namespace {

constexpr uint8_t kPageCode = 0x83;
constexpr uint8_t kBinaryCodeSet = 0x01;
constexpr uint8_t kVitalProductData = 0x01;
constexpr std::size_t kPageHeader = 4;

} // namespace

IdentificationPage::IdentificationPage(uint8_t peripheralType) : page_{peripheralType, kPageCode, 0, 0}
{
}

void IdentificationPage::add(uint8_t designatorType, std::span<const uint8_t> designator)
{
    page_.insert(page_.end(), {kBinaryCodeSet, designatorType, 0, static_cast<uint8_t>(designator.size())});
    page_.insert(page_.end(), designator.begin(), designator.end());
    // The length leaves out the header and goes high byte first: a single 8-byte designator makes
    // a 12-byte descriptor, stored as 00 0C.
    const std::size_t length = page_.size() - kPageHeader;
    page_[2] = static_cast<uint8_t>(length >> 8);
    page_[3] = static_cast<uint8_t>(length);
}

std::size_t inquiryAllocation(std::span<const uint8_t> cdb)
{
    if (cdb.size() < 6)
        return 0;
    return static_cast<std::size_t>(cdb[3]) << 8 | cdb[4];
}

bool asksVitalProductData(std::span<const uint8_t> cdb)
{
    return cdb.size() >= 6 && (cdb[1] & kVitalProductData) != 0;
}

void sendInquiryReply(Exchange &exchange, std::vector<uint8_t> reply)
{
    reply.resize(std::min(reply.size(), inquiryAllocation(exchange.request().cdb)));
    exchange.sendData(reply);
}

} // namespace OstrelSim
