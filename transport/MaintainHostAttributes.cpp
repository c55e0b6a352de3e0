/*
 * Packs a caller's host entries into one parameter list and sends it as data out. The constructor
 * keeps only a reference to the list, so the list must outlive the command, and its entries are
 * read when issue runs. The new key and the generation go to keyedParameters, and issue then
 * writes the records behind the header.
 */
#include "transport/MaintainHostAttributes.h"

#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAttributesParameterHeader = 28;
constexpr uint32_t kAttributeRecord = 40;
constexpr uint32_t kMostAttributeRecords = 127;

} // namespace

MaintainHostAttributes::MaintainHostAttributes(const Common::list<HostAttributeEntry> &entries,
                                               const Common::string &newKey, uint32_t generation)
    : AccessControlCommand({0x87, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataOut),
      entries_(entries),
      newKey_(newKey),
      generation_(generation)
{
}

// The list length counts only the records sent, so a longer list does not announce records
// that are not there.
bool MaintainHostAttributes::issue(SCSIDevice &device, ScsiRequest &request)
{
    const uint32_t count = std::min<uint32_t>(entries_.size(), kMostAttributeRecords);
    // Two entries give 28 + 2 * 40 = 108 bytes, the full 127 give 5108, and an empty list sends
    // the 28-byte header alone.
    const uint32_t length = kAttributesParameterHeader + count * kAttributeRecord;
    std::vector<unsigned char> parameters = keyedParameters(length, newKey_, generation_);
    unsigned char *record = parameters.data() + kAttributesParameterHeader;
    auto entry = entries_.begin();
    for (uint32_t i = 0; i < count; ++i, ++entry, record += kAttributeRecord) {
        record[0] = entry->attribute;
        record[1] = entry->writeFlag ? 0x80 : 0x00;
        // The fields' own sizes set the copy lengths: the identifier may take at most 8 bytes
        // before the name at 16, and the name at most 24 before the next record.
        std::memcpy(record + 8, entry->hostIdentifier, sizeof entry->hostIdentifier);
        std::memcpy(record + 16, entry->hostName, sizeof entry->hostName);
    }
    return sendParameters(device, request, parameters, length);
}
