/*
 * Reads a controller's host attribute records into the caller's list and generation, both held by
 * reference, so they must outlive the command. The inherited read fills a zeroed buffer, the
 * generation is taken from it, and a bounded view then gives up one record at a time.
 */
#include "transport/ReportHostAttributes.h"

#include "transport/ScsiTransferKind.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kReportHeader = 8;
constexpr uint32_t kReportedAttribute = 40;
// The header plus 127 records of 40 bytes is 5088, exactly kReplyLength.
constexpr unsigned kMostReportedAttributes = 127;

} // namespace

ReportHostAttributes::ReportHostAttributes(Common::list<HostAttributeEntry> &entries, uint32_t &generation)
    : AccessControlCommand({0x86, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn),
      entries_(entries),
      generation_(generation)
{
}

bool ReportHostAttributes::issue(SCSIDevice &device, ScsiRequest &request)
{
    // Cleared before the read, so a failed command leaves an empty list but the old generation.
    entries_.clear();
    std::vector<unsigned char> reply(kReplyLength);
    if (!readWithKey(device, request, reply.data(), kReplyLength))
        return false;
    generation_ = generationOf(reply.data());
    const ReplyView report = reportView(reply);
    uint64_t at = kReportHeader;
    for (unsigned i = 0; i < kMostReportedAttributes && report.has(at, kReportedAttribute); ++i, at += kReportedAttribute) {
        const unsigned char *record = report.at(at);
        HostAttributeEntry entry;
        entry.attribute = record[0];
        entry.flags = record[1];
        std::memcpy(entry.hostIdentifier, record + 8, sizeof entry.hostIdentifier);
        std::memcpy(entry.hostName, record + 16, sizeof entry.hostName);
        std::memcpy(&entry.value, record + 32, sizeof entry.value);
        entries_.push_back(entry);
    }
    return true;
}
