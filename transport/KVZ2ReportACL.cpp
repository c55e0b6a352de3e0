/*
 * Reads the access list in two steps: an 8-byte request gives its length and generation, then a
 * second one, sized from that, brings the pages that parse cuts into entries. Results go straight
 * into the caller's list and generation. The list is emptied first, so a failed read leaves it
 * empty, while the generation stays updated even if the second read fails.
 */
#include "transport/KVZ2ReportACL.h"

#include "transport/AclPageLayout.h"
#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kHeader = 8;

void readIdentifier(const unsigned char *page, AclEntry &entry)
{
    entry.identifierType = page[5];
    if (entry.identifierType != kTransportIdentifier) {
        std::memcpy(entry.identifier, page + 8, 16);
        return;
    }
    entry.protocol = page[8] & 0x0F;
    // An offset of 0 stands for a protocol with no known place for the identifier, and nothing is
    // copied.
    if (const uint32_t offset = transportIdentifierOffset(entry.protocol))
        std::memcpy(entry.identifier, page + offset, 8);
}

} // namespace

KVZ2ReportACL::KVZ2ReportACL(Common::list<AclEntry> &entries, uint32_t &generation)
    : AccessControlCommand({0x86, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn),
      entries_(entries),
      generation_(generation)
{
}

bool KVZ2ReportACL::issue(SCSIDevice &device, ScsiRequest &request)
{
    entries_.clear();
    std::vector<unsigned char> header(kHeader);
    if (!readWithKey(device, request, header.data(), kHeader))
        return false;
    generation_ = generationOf(header.data());
    // The data length counts the bytes after its own four.
    uint64_t length = 4 + getBigEndian(header.data(), 4);
    // A limit of 0 means none is applied. A list cut to the limit arrives in part, and parse keeps
    // the pages that fit whole.
    const uint32_t largest = device.getMaxTransferLength();
    if (largest > 0 && largest < length)
        length = largest;
    // Tested before the allocation, since the device's 32-bit length could ask for about 4 GiB.
    if (length > kLargestReport)
        return false;
    std::vector<unsigned char> reply(length);
    if (!readWithKey(device, request, reply.data(), static_cast<uint32_t>(length)))
        return false;
    parse(reply);
    return true;
}

// Pages start while they begin before byte D - 8 (D the data length of the second reply), and
// are taken only when they and their LUN descriptors lie within the reply.
void KVZ2ReportACL::parse(const std::vector<unsigned char> &reply)
{
    const uint64_t dataLength = getBigEndian(reply.data(), 4);
    // A smaller length would make the unsigned subtraction in the loop condition wrap to a huge
    // bound.
    if (dataLength < kHeader)
        return;
    const ReplyView view = reportView(reply);
    uint64_t page = kHeader;
    for (unsigned made = 0; made < kMostAclEntries && page < dataLength - kHeader; ++made) {
        if (!view.has(page, kAclPageHead))
            return;
        const unsigned char *head = view.at(page);
        const uint64_t pageLength = getBigEndian(head + 2, 2);
        const uint64_t luns =
            pageLength < kAclPageLengthBase ? 0 : (pageLength - kAclPageLengthBase) / kAclLunDescriptor;
        if (!view.has(page + kAclPageHead, luns * kAclLunDescriptor))
            return;
        AclEntry entry;
        readIdentifier(head, entry);
        entry.allGranted = head[0] == 1;
        for (uint64_t i = 0; i < luns; ++i) {
            const unsigned char *lun = head + kAclPageHead + i * kAclLunDescriptor;
            // The mask drops the two addressing bits and leaves a 14-bit number: bytes 0x41 and
            // 0x02 give 1 * 256 + 2 = 258.
            entry.luns.push_back(static_cast<unsigned short>((lun[4] & 0x3F) * 256 + lun[5]));
        }
        entries_.push_back(entry);
        page += kAclPageHead + luns * kAclLunDescriptor;
    }
}
