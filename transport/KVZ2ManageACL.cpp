#include "transport/KVZ2ManageACL.h"

#include "transport/AclPageLayout.h"
#include "transport/BMICDevice.h"
#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kDefaultLogicalDrives = 32;
constexpr uint32_t kAclParameterHeader = 28;
constexpr uint16_t kAccessIdentifierLength = 24;
constexpr unsigned char kFlatAddressing = 0x40;

uint16_t logicalDriveLimit(SCSIDevice &device)
{
    auto *controller = dynamic_cast<BMICDevice *>(&device);
    return controller != nullptr ? controller->getMaxLogicalDrives() : kDefaultLogicalDrives;
}

void placeIdentifier(const AclEntry &entry, unsigned char *page)
{
    if (entry.identifierType != kTransportIdentifier) {
        page[4] |= 0x80;
        std::memcpy(page + 8, entry.identifier, 16);
        return;
    }
    page[5] = kTransportIdentifier;
    page[8] = entry.protocol & 0x0F;
    if (const uint32_t offset = transportIdentifierOffset(entry.protocol))
        std::memcpy(page + offset, entry.identifier, 8);
}

// Writes one entry's page and gives its length. The page length counts the LUN descriptors
// actually written, so a LUN at or above the limit, or one named twice, leaves no descriptor
// that the device would read as garbage.
uint32_t placePage(const AclEntry &entry, uint16_t limit, unsigned char *page)
{
    putBigEndian(page + 6, kAccessIdentifierLength, 2);
    placeIdentifier(entry, page);
    if (entry.allGranted) {
        page[0] = 1;
        putBigEndian(page + 2, kAclPageLengthBase, 2);
        return kAclPageHead;
    }
    std::vector<bool> granted(limit, false);
    for (unsigned short lun : entry.luns) {
        if (lun < limit)
            granted[lun] = true;
    }
    uint32_t written = 0;
    for (uint16_t lun = 0; lun < limit; ++lun) {
        if (!granted[lun])
            continue;
        unsigned char *descriptor = page + kAclPageHead + kAclLunDescriptor * written++;
        descriptor[4] = static_cast<unsigned char>(kFlatAddressing | ((lun >> 8) & 0x3F));
        descriptor[5] = static_cast<unsigned char>(lun);
        descriptor[12] = descriptor[4];
        descriptor[13] = descriptor[5];
    }
    putBigEndian(page + 2, kAclPageLengthBase + kAclLunDescriptor * written, 2);
    return kAclPageHead + kAclLunDescriptor * written;
}

} // namespace

KVZ2ManageACL::KVZ2ManageACL(const Common::list<AclEntry> &entries, const Common::string &newKey, uint32_t generation)
    : AccessControlCommand({0x87, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataOut),
      entries_(entries),
      newKey_(newKey),
      generation_(generation)
{
}

// Room is made for every LUN of the controller in every page; the list length says how much of
// it the pages fill.
bool KVZ2ManageACL::issue(SCSIDevice &device, ScsiRequest &request)
{
    const uint16_t limit = logicalDriveLimit(device);
    const uint32_t count = std::min<uint32_t>(entries_.size(), kMostAclEntries);
    std::vector<unsigned char> parameters =
        keyedParameters(kAclParameterHeader + count * (kAclPageHead + kAclLunDescriptor * limit), newKey_, generation_);
    uint32_t filled = kAclParameterHeader;
    auto entry = entries_.begin();
    for (uint32_t i = 0; i < count; ++i, ++entry)
        filled += placePage(*entry, limit, parameters.data() + filled);
    return sendParameters(device, request, parameters, filled);
}
