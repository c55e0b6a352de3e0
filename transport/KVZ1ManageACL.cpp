/*
 * Builds and sends the parameter data of an access list change: a 20-byte header with two keys and
 * the switch, then a 40-byte record per entry. The entry list is held by reference and read in
 * issue, so it must outlive the command's execution.
 */
#include "transport/KVZ1ManageACL.h"

#include "foundation/DebugLog.h"
#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kParameterHeader = 20;
constexpr uint32_t kRecord = 40;
constexpr uint32_t kMostRecords = 64;

} // namespace

KVZ1ManageACL::KVZ1ManageACL(bool enable, const Common::list<KVZ1AclEntry> &entries, const Common::string &secondKey)
    : AccessControlCommand({0x87, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataOut),
      enable_(enable),
      entries_(entries),
      secondKey_(secondKey)
{
}

// The parameter data holds both keys, so only the marker line is logged, never its bytes.
bool KVZ1ManageACL::issue(SCSIDevice &device, ScsiRequest &request)
{
    // Entries past the 64th are left out; a full list takes 20 + 64 * 40 = 2580 bytes.
    const uint32_t count = std::min<uint32_t>(entries_.size(), kMostRecords);
    const uint32_t length = kParameterHeader + count * kRecord;
    // The vector starts zeroed, so bytes not set below are 0.
    std::vector<unsigned char> parameters(length);
    placeKey(parameters.data());
    placeKeyText(parameters.data() + 8, secondKey_);
    // Gives 0x81 to switch on and 0x82 to switch off.
    parameters[17] = static_cast<unsigned char>(0x80 | (enable_ ? 1 : 2));
    unsigned char *record = parameters.data() + kParameterHeader;
    auto entry = entries_.begin();
    for (uint32_t i = 0; i < count; ++i, ++entry, record += kRecord) {
        record[1] = 0x26;
        record[2] = entry->flags & 0x01;
        record[10] = 0x01;
        record[11] = 0x1C;
        record[12] = 0x03;
        // The identifiers go in reverse order: second at bytes 24 to 31, first at 32 to 39, the
        // record's end.
        std::memcpy(record + 24, entry->second, sizeof entry->second);
        std::memcpy(record + 32, entry->first, sizeof entry->first);
    }
    Common::DebugLog::printf("Data Buffer: ");
    return sendParameters(device, request, parameters, length);
}
