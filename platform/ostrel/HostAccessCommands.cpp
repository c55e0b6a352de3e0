/*
 * Builds the replies that tell a client which hosts a storage system's controller knows, reading
 * the HostAccess of the addressed device and changing nothing in it. The BMIC handlers are reached
 * through the responder table, while ACCESS CONTROL IN comes in through reportHostAccess, which
 * picks the report by service action. Both reports put their generation in bytes 4-7 and finish in
 * sendReport, which fills in the length and cuts the reply. A client sends that generation back
 * when it changes the list or the attributes.
 */
#include "platform/ostrel/HostAccessCommands.h"

#include "commands/ServerNameBuffer.h"
#include "platform/ostrel/AccessKeyField.h"
#include "platform/ostrel/PayloadFields.h"

#include <algorithm>

namespace OstrelSim {
namespace {

using PayloadFields::bigEndian;
using PayloadFields::putBigEndian;

constexpr uint8_t kReadServerName = 0xD7;
constexpr uint8_t kLoggedInDevices = 0xD8;
constexpr uint8_t kReportAcl = 0x00;
constexpr uint8_t kReportHostAttributes = 0x19;
constexpr std::size_t kReportHeader = 8;
constexpr std::size_t kLoggedInEntry = 16;
constexpr std::size_t kAclPageHead = 32;
// The page length field does not count the page's first four bytes, hence 32 - 4.
constexpr std::size_t kAclPageLengthBase = 28;
constexpr std::size_t kAclLunDescriptor = 20;
constexpr uint8_t kAccessIdentifier = 0;
constexpr uint8_t kTransportIdentifier = 1;
constexpr uint8_t kSasProtocol = 6;
constexpr std::size_t kHostAttributeRecord = 40;
constexpr std::size_t kMostHostAttributes = 127;

HostAccess &hostAccess(Exchange &exchange)
{
    return exchange.device().controller->host.access;
}

// Writes only the bytes the host has and no padding, so the field must already be zeroed and have
// room for 16 bytes where a text id can occur.
void putIdentifier(uint8_t *field, const HostIdentifier &host)
{
    std::copy(host.bytes.begin(), host.bytes.end(), field);
}

void readServerName(Exchange &exchange)
{
    const std::vector<ServerName> &names = hostAccess(exchange).serverNames;
    ServerNameBuffer buffer{};
    // Names beyond the buffer's capacity are left out, and the count sent is the number of entries
    // filled, not the number kept.
    const auto count = static_cast<uint16_t>(std::min<std::size_t>(names.size(), maxServerNameEntries));
    buffer.wEntryCount = count;
    for (uint16_t i = 0; i < count; ++i) {
        PayloadFields::putText(buffer.entries[i].sName, names[i].name);
        putIdentifier(buffer.entries[i].bIdentifier, names[i].host);
    }
    exchange.sendRecord(buffer);
}

// The selector (bits 24-31 of the parameter) names the target; a first transfer of the header
// alone learns the count.
void loggedInDevices(Exchange &exchange)
{
    const uint32_t target = exchange.request().parameter >> 24;
    const auto &lists = hostAccess(exchange).loggedIn;
    // The shift leaves 0 to 255, so this check is what keeps the index inside the two target
    // lists.
    if (target >= lists.size()) {
        exchange.refuseField();
        return;
    }
    // Two hosts give 8 + 2 * 16 = 40 bytes, with the second entry at byte 24. The vector starts
    // zeroed, which pads an 8-byte identifier to its 16-byte entry.
    std::vector<uint8_t> reply(kReportHeader + lists[target].size() * kLoggedInEntry);
    putBigEndian(reply.data(), static_cast<uint32_t>(lists[target].size()), 4);
    for (std::size_t i = 0; i < lists[target].size(); ++i)
        putIdentifier(reply.data() + kReportHeader + i * kLoggedInEntry, lists[target][i]);
    exchange.sendData(reply);
}

// Cuts a report to the allocation length of its CDB (bytes 10-13).
void sendReport(Exchange &exchange, std::vector<uint8_t> reply)
{
    // The length leaves out its own four bytes and is written before the cut, so a client with a
    // short allocation still learns the full size. The reply must hold at least four bytes; both
    // callers start from an 8-byte header.
    putBigEndian(reply.data(), static_cast<uint32_t>(reply.size() - 4), 4);
    const uint32_t allocation = bigEndian(exchange.request().cdb, 10, 4);
    if (reply.size() > allocation)
        reply.resize(allocation);
    exchange.sendData(reply);
}

void appendGrant(std::vector<uint8_t> &reply, const AclGrant &grant)
{
    const std::size_t at = reply.size();
    const std::size_t luns = grant.allDrives ? 0 : grant.logicalDrives.size();
    reply.resize(at + kAclPageHead + luns * kAclLunDescriptor);
    // Taken after the resize, which may move the bytes.
    uint8_t *page = reply.data() + at;
    page[0] = grant.allDrives ? 1 : 0;
    // Two drives give 28 + 2 * 20 = 68 in the field, for a page of 72 bytes.
    putBigEndian(page + 2, static_cast<uint32_t>(kAclPageLengthBase + luns * kAclLunDescriptor), 2);
    if (grant.host.text) {
        page[5] = kAccessIdentifier;
        putIdentifier(page + 8, grant.host);
    } else {
        page[5] = kTransportIdentifier;
        page[8] = grant.protocol;
        putIdentifier(page + (grant.protocol == kSasProtocol ? 12 : 16), grant.host);
    }
    for (std::size_t i = 0; i < luns; ++i) {
        uint8_t *lun = page + kAclPageHead + i * kAclLunDescriptor;
        // The drive number fills the low 14 bits under the 0x40 marker: drive 0x0123 becomes 0x41,
        // 0x23. A number above 0x3FFF would spill into the marker bits.
        lun[4] = static_cast<uint8_t>(0x40 | grant.logicalDrives[i] >> 8);
        lun[5] = static_cast<uint8_t>(grant.logicalDrives[i]);
    }
}

void reportAcl(Exchange &exchange)
{
    const HostAccess &access = hostAccess(exchange);
    if (access.accessControl && !carriesKey(exchange.request().cdb, exchange.device().controller->host.deviceKey)) {
        exchange.refuseField();
        return;
    }
    std::vector<uint8_t> reply(kReportHeader);
    putBigEndian(reply.data() + 4, access.aclGeneration, 4);
    for (const AclGrant &grant : access.acl)
        appendGrant(reply, grant);
    sendReport(exchange, std::move(reply));
}

void reportHostAttributes(Exchange &exchange)
{
    if (!keyOpens(exchange.request().cdb, exchange.device().controller->host.deviceKey)) {
        exchange.refuseField();
        return;
    }
    const std::vector<HostAttribute> &hosts = hostAccess(exchange).hostAttributes;
    // Hosts past the limit are left out without an error.
    const std::size_t count = std::min(hosts.size(), kMostHostAttributes);
    std::vector<uint8_t> reply(kReportHeader + count * kHostAttributeRecord);
    putBigEndian(reply.data() + 4, hostAccess(exchange).attributeGeneration, 4);
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t *record = reply.data() + kReportHeader + i * kHostAttributeRecord;
        record[0] = hosts[i].hostMode;
        std::copy(hosts[i].host.begin(), hosts[i].host.end(), record + 8);
        std::copy_n(hosts[i].name.begin(), std::min<std::size_t>(hosts[i].name.size(), 16), record + 16);
    }
    sendReport(exchange, std::move(reply));
}

} // namespace

void addHostAccessCommands(ResponderTable &table)
{
    table.add(DeviceKind::RemoteDevice, RequestFamily::Bmic, kReadServerName, readServerName);
    table.add(DeviceKind::RemoteDevice, RequestFamily::Bmic, kLoggedInDevices, loggedInDevices);
}

bool reportHostAccess(Exchange &exchange)
{
    // The service action is the low five bits of byte 1; the upper three are ignored, so 0x39 also
    // selects 0x19.
    switch (exchange.request().cdb[1] & 0x1F) {
    case kReportAcl:
        reportAcl(exchange);
        return true;
    case kReportHostAttributes:
        reportHostAttributes(exchange);
        return true;
    default:
        return false;
    }
}

} // namespace OstrelSim
