/*
 * Fetches a controller's typed LUN list in two transfers: an 8-byte header that tells the length,
 * then a buffer sized from it. Both go through one helper that rewrites the CDB length and the
 * transfer together, and entries are copied out only after the second succeeds.
 */
#include "transport/ReportPhysicalLunsType2.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTypedLunListHeader = 8;
constexpr unsigned char kReportType = 2;

} // namespace

ReportPhysicalLunsType2::ReportPhysicalLunsType2()
    : SingleTransferCommand({0xC3, kReportType, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, nullptr, 0)
{
}

bool ReportPhysicalLunsType2::send(SCSIDevice &device, ScsiRequest &request, unsigned char *reply, uint32_t length)
{
    putBigEndian(cdb() + 6, length, 4);
    setTransfer(kScsiDataIn, reply, length);
    return sendOnce(device, request);
}

bool ReportPhysicalLunsType2::issue(SCSIDevice &device, ScsiRequest &request)
{
    entries_.clear();
    unsigned char header[kTypedLunListHeader] = {};
    // A reply whose byte 4 isn't the requested type is refused before its length is used.
    if (!send(device, request, header, sizeof header) || header[4] != kReportType)
        return false;
    const uint32_t listLength = static_cast<uint32_t>(getBigEndian(header, 4));
    if (listLength > kLargestList)
        return false;
    std::vector<unsigned char> reply(kTypedLunListHeader + listLength);
    if (!send(device, request, reply.data(), static_cast<uint32_t>(reply.size())))
        return false;
    // The division drops a trailing partial entry: a list length of 50 gives two entries.
    for (uint32_t i = 0; i < listLength / sizeof(LunEntry); ++i) {
        LunEntry entry;
        std::memcpy(entry.bytes, reply.data() + kTypedLunListHeader + i * sizeof entry.bytes, sizeof entry.bytes);
        entries_.push_back(entry);
    }
    return true;
}
