#include "transport/KVZ1ReportACL.h"

#include "foundation/DebugLog.h"
#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAclRecord = 40;
constexpr uint32_t kFirstRecord = 32;
constexpr uint32_t kRecordUsed = 16; // a record's identifiers end 16 bytes after it starts

} // namespace

KVZ1ReportACL::KVZ1ReportACL(bool &enabled, Common::list<KVZ1AclEntry> &entries)
    : AccessControlCommand({0x86, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn),
      enabled_(enabled),
      entries_(entries)
{
}

// The reply lies next to the keys, so only the marker line is logged, never its bytes. The
// entry count is the device's; entries are taken while they lie within the reply.
bool KVZ1ReportACL::issue(SCSIDevice &device, ScsiRequest &request)
{
    entries_.clear();
    std::vector<unsigned char> reply(kReplyLength);
    if (!readWithKey(device, request, reply.data(), kReplyLength))
        return false;
    Common::DebugLog::printf("Data Buffer: ");
    enabled_ = (reply[1] & 0x01) != 0;
    const ReplyView view(reply.data(), kReplyLength, kReplyLength);
    const uint64_t count = getBigEndian(reply.data() + 2, 2);
    for (uint64_t i = 0; i < count && view.has(kFirstRecord + kAclRecord * i, kRecordUsed); ++i) {
        const unsigned char *record = view.at(kFirstRecord + kAclRecord * i);
        KVZ1AclEntry entry;
        std::memcpy(entry.first, record + 8, sizeof entry.first);
        std::memcpy(entry.second, record, sizeof entry.second);
        entries_.push_back(entry);
    }
    return true;
}
