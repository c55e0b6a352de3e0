/*
 * Carries out the commands by which hosts change a storage system's host access: the connection
 * names, the management lock, and the three service actions of ACCESS CONTROL OUT. Each handler
 * checks its input before it alters the HostAccess it acts on, and sets `changed` so that the
 * saved state picks the result up. accessControlOut is the common gate for its service actions: it
 * checks the CDB and the key, logs the parameter list, then dispatches. List and attribute changes
 * must also carry the current generation, which the matching report gives out.
 */
#include "platform/ostrel/HostAccessWrites.h"

#include "commands/ServerNameBuffer.h"
#include "platform/ostrel/AccessKeyField.h"
#include "platform/ostrel/PayloadFields.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace OstrelSim {
namespace {

using PayloadFields::bigEndian;
using PayloadFields::putBigEndian;

constexpr uint8_t kWriteServerName = 0xD6;
constexpr uint8_t kLockManagement = 0xD4;
constexpr uint32_t kLockRequest = 0x80002400;
constexpr uint32_t kUnlockRequest = 0x80000000;
constexpr uint32_t kLockGranted = 1;
constexpr uint32_t kLockedByOther = 4;
constexpr uint32_t kAlreadyLocked = 8;

constexpr uint8_t kManageAcl = 0x00;
constexpr uint8_t kDisableAccessControls = 0x01;
constexpr uint8_t kMaintainHostAttributes = 0x19;
constexpr std::size_t kNewKeyAt = 12;
// Bytes 24-27 of the parameter list, the last four of its 28-byte header.
constexpr std::size_t kGenerationAt = 24;
constexpr std::size_t kParameterHeader = 28;
constexpr std::size_t kDisableLength = 12;
constexpr std::size_t kPageHead = 32;
constexpr std::size_t kLunDescriptor = 20;
constexpr std::size_t kHostRecord = 40;
constexpr std::size_t kBinaryIdentifier = 8;
constexpr std::size_t kTextIdentifier = 16;
constexpr std::size_t kNameLength = 16;
constexpr uint8_t kSasProtocol = 6;
constexpr uint8_t kAscInvalidFieldInParameterList = 0x26;

// The answer to a parameter list that is too short, badly divided or made on a stale generation.
const Sense kRefusedParameters{kSenseKeyIllegalRequest, kAscInvalidFieldInParameterList, 0, 0};

HostAccess &hostAccess(Exchange &exchange)
{
    return exchange.device().controller->host.access;
}

// A field of the given length at the start of the bytes, up to its first zero byte.
std::string textUpToZero(const uint8_t *field, std::size_t length)
{
    // A field without a zero byte is taken whole, so a 16-character name needs no terminator.
    const uint8_t *end = std::find(field, field + length, 0);
    return std::string(field, end);
}

// True for one or more letters or digits followed by zeros up to the 16th byte. "HOST1" and eleven
// zeros pass; a port name starting 0x50 0x01 fails at its second byte, and text after the first
// zero fails the tail check. The field must have 16 readable bytes.
bool isAccessIdText(const uint8_t *field)
{
    const std::string text = textUpToZero(field, kTextIdentifier);
    if (text.empty())
        return false;
    const bool alphanumeric =
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    return alphanumeric && std::all_of(field + text.size(), field + kTextIdentifier, [](uint8_t b) { return b == 0; });
}

// A controller without SAS features keeps the access ids that hosts write as text; every other
// identifier is an 8-byte port name or SAS address.
HostIdentifier writtenIdentifier(const uint8_t *field, bool sas)
{
    // With SAS features the bytes are never tried as text, whatever they look like.
    if (!sas && isAccessIdText(field)) {
        const std::string text = textUpToZero(field, kTextIdentifier);
        return {std::vector<uint8_t>(text.begin(), text.end()), true};
    }
    return {std::vector<uint8_t>(field, field + kBinaryIdentifier), false};
}

void writeServerName(Exchange &exchange)
{
    const std::span<const uint8_t> data = exchange.receivedData();
    ServerNameBuffer buffer{};
    if (data.size() < sizeof buffer) {
        exchange.refuseField();
        return;
    }
    std::memcpy(&buffer, data.data(), sizeof buffer);
    // Checked before the loop indexes the entries and before the old names are cleared, so a
    // refused write leaves the list as it was.
    if (buffer.wEntryCount > maxServerNameEntries) {
        exchange.refuseField();
        return;
    }
    HostAccess &access = hostAccess(exchange);
    const bool sas = exchange.device().controller->sas;
    // A write replaces the whole list, and a count of 0 empties it.
    access.serverNames.clear();
    for (unsigned i = 0; i < buffer.wEntryCount; ++i) {
        const ServerNameEntry &entry = buffer.entries[i];
        access.serverNames.push_back({textUpToZero(reinterpret_cast<const uint8_t *>(entry.sName), kNameLength),
                                      writtenIdentifier(entry.bIdentifier, sas)});
    }
    access.changed = true;
}

// Another host's lock wins over both requests: the answer is 4 and the holder stays. Otherwise an
// unlock answers 1 even when nobody held the lock, and a lock request answers 1 when it was free
// and 8 when this host already had it.
uint32_t lockAnswer(LockHolder &holder, uint32_t request)
{
    if (holder == LockHolder::OtherHost)
        return kLockedByOther;
    if (request == kUnlockRequest) {
        holder = LockHolder::None;
        return kLockGranted;
    }
    const bool held = holder == LockHolder::ThisHost;
    holder = LockHolder::ThisHost;
    return held ? kAlreadyLocked : kLockGranted;
}

void lockManagement(Exchange &exchange)
{
    const uint32_t request = exchange.request().parameter;
    if (request != kLockRequest && request != kUnlockRequest) {
        exchange.refuseField();
        return;
    }
    HostAccess &access = hostAccess(exchange);
    const LockHolder before = access.lock;
    const uint32_t answer = lockAnswer(access.lock, request);
    // Set only when the holder moved, and never cleared: a repeated lock request changes nothing,
    // but an earlier write must still be saved.
    access.changed = access.changed || access.lock != before;
    const uint8_t reply[4] = {static_cast<uint8_t>(answer), 0, 0, 0}; // dwLock, little-endian
    exchange.sendData(reply);
}

// The page's host: a transport identifier at the place of its protocol, or an access id.
bool pageHost(const uint8_t *page, AclGrant &grant)
{
    // Either mark makes the page an access id, the top bit of byte 4 or a type of 0 in byte 5. The
    // grant's protocol then stays 0.
    const bool accessId = (page[4] & 0x80) != 0 || page[5] == 0;
    if (accessId) {
        const std::string text = textUpToZero(page + 8, kTextIdentifier);
        grant.host = {std::vector<uint8_t>(text.begin(), text.end()), true};
        return !text.empty();
    }
    grant.protocol = page[8] & 0x0F;
    if (grant.protocol != 0 && grant.protocol != kSasProtocol)
        return false;
    // The same places as in REPORT ACL, byte 12 for SAS and byte 16 for Fibre Channel. Both end
    // within the 32-byte page head that readPages has checked.
    const uint8_t *identifier = page + (grant.protocol == kSasProtocol ? 12 : 16);
    grant.host = {std::vector<uint8_t>(identifier, identifier + kBinaryIdentifier), false};
    return true;
}

// The pages of a MANAGE ACL within the list length; false when a page reaches past it.
bool readPages(std::span<const uint8_t> list, std::vector<AclGrant> &grants)
{
    // A list of the header alone has no pages and is valid.
    std::size_t at = kParameterHeader;
    while (at < list.size()) {
        // The whole head must be there before the length and the host are read from it.
        if (list.size() - at < kPageHead)
            return false;
        const uint8_t *page = list.data() + at;
        // The field leaves out the page's first four bytes: 68 means 72 bytes, the head and two
        // 20-byte drive descriptors.
        const std::size_t length = 4 + bigEndian(list, at + 2, 2);
        // The order counts: the first test keeps the subtraction in the last one from wrapping,
        // and also ensures that the loop moves forward. The second keeps the descriptors inside
        // the list.
        if (length < kPageHead || length > list.size() - at || (length - kPageHead) % kLunDescriptor != 0)
            return false;
        AclGrant grant;
        if (!pageHost(page, grant))
            return false;
        grant.allDrives = page[0] == 1;
        // The mask drops the top two bits of the descriptor, so 0x41, 0x23 gives drive 0x0123.
        for (std::size_t lun = kPageHead; lun < length; lun += kLunDescriptor)
            grant.logicalDrives.push_back(static_cast<uint16_t>((page[lun + 4] & 0x3F) << 8 | page[lun + 5]));
        grants.push_back(std::move(grant));
        at += length;
    }
    return true;
}

// The kind counts too: a text id never matches a binary one with the same bytes.
bool sameHost(const HostIdentifier &a, const HostIdentifier &b)
{
    return a.text == b.text && a.bytes == b.bytes;
}

// Merges by host and removes none. A host already listed has its whole grant replaced: one with
// drives 1 and 2 that is sent drive 3 keeps only 3. If a request names a host twice, the later
// page wins.
void applyGrants(HostAccess &access, std::vector<AclGrant> grants)
{
    for (AclGrant &grant : grants) {
        auto kept = std::find_if(access.acl.begin(), access.acl.end(),
                                 [&](const AclGrant &each) { return sameHost(each.host, grant.host); });
        if (kept == access.acl.end())
            access.acl.push_back(std::move(grant));
        else
            *kept = std::move(grant);
    }
}

// The parameter data within the CDB's list length (bytes 10-13).
std::span<const uint8_t> parameterList(Exchange &exchange)
{
    const std::span<const uint8_t> data = exchange.receivedData();
    const uint32_t listLength = bigEndian(exchange.request().cdb, 10, 4);
    // The shorter of the two lengths wins, so a list length beyond the received data reads nothing
    // past it.
    return data.first(std::min<std::size_t>(data.size(), listLength));
}

void manageAcl(Exchange &exchange, std::span<const uint8_t> list)
{
    HostAccess &access = hostAccess(exchange);
    std::vector<AclGrant> grants;
    // Pages are parsed into a local list, so a bad last page leaves the controller's list
    // untouched. The size test comes first because the generation lies in the header.
    if (list.size() < kParameterHeader || bigEndian(list, kGenerationAt, 4) != access.aclGeneration ||
        !readPages(list, grants)) {
        exchange.checkCondition(kRefusedParameters);
        return;
    }
    applyGrants(access, std::move(grants));
    // Each accepted MANAGE ACL turns access control on, even one without pages.
    access.accessControl = true;
    ++access.aclGeneration;
    access.changed = true;
}

void disableAccessControls(Exchange &exchange, std::span<const uint8_t> list)
{
    if (list.size() < kDisableLength) {
        exchange.checkCondition(kRefusedParameters);
        return;
    }
    HostAccess &access = hostAccess(exchange);
    // The list and its generation stay, and the generation sent is not checked. A later MANAGE ACL
    // thus brings the old grants back into force along with its own.
    access.accessControl = false;
    access.changed = true;
}

void maintainHostAttributes(Exchange &exchange, std::span<const uint8_t> list)
{
    HostAccess &access = hostAccess(exchange);
    // After the header only whole records may follow: 108 bytes are 28 + 2 * 40. The size test
    // first keeps the subtraction from wrapping.
    if (list.size() < kParameterHeader || bigEndian(list, kGenerationAt, 4) != access.attributeGeneration ||
        (list.size() - kParameterHeader) % kHostRecord != 0) {
        exchange.checkCondition(kRefusedParameters);
        return;
    }
    for (std::size_t at = kParameterHeader; at < list.size(); at += kHostRecord) {
        const uint8_t *record = list.data() + at;
        for (HostAttribute &host : access.hostAttributes) {
            // Only hosts already known take the new mode. A record for another host is skipped
            // without an error, and names are not changed; the generation goes up in either case.
            if (std::equal(host.host.begin(), host.host.end(), record + 8))
                host.hostMode = record[0];
        }
    }
    ++access.attributeGeneration;
    access.changed = true;
}

// The log of what was sent keeps no key.
void keepWithoutKeys(HostAccess &access, uint8_t serviceAction, std::span<const uint8_t> list)
{
    std::vector<uint8_t> kept(list.begin(), list.end());
    for (std::size_t at : {kParameterKeyAt, kNewKeyAt}) {
        if (kept.size() >= at + kAccessKeyLength)
            std::fill_n(kept.begin() + at, kAccessKeyLength, 0);
    }
    access.lastAccessControlOut[serviceAction] = std::move(kept);
}

void accessControlOut(Exchange &exchange)
{
    const std::span<const uint8_t> cdb = exchange.request().cdb;
    // Guards the later reads of byte 1 and of the list length in bytes 10-13.
    if (cdb.size() < 16) {
        exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidCommandOperationCode, 0, 0});
        return;
    }
    const uint8_t serviceAction = cdb[1] & 0x1F;
    // A new service action must be added here and to the switch below, whose default would
    // otherwise treat it as host attributes.
    if (serviceAction != kManageAcl && serviceAction != kDisableAccessControls &&
        serviceAction != kMaintainHostAttributes) {
        exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidCommandOperationCode, 0, 0});
        return;
    }
    // Comes before the logging, so a command with a wrong key leaves no trace in HostAccess.
    if (!changeKeyAccepted(exchange.request(), exchange.device().controller->host.deviceKey)) {
        exchange.refuseField();
        return;
    }
    const std::span<const uint8_t> list = parameterList(exchange);
    // Logged before the list is checked, so the log also holds lists that are then refused.
    keepWithoutKeys(hostAccess(exchange), serviceAction, list);
    switch (serviceAction) {
    case kManageAcl:
        manageAcl(exchange, list);
        return;
    case kDisableAccessControls:
        disableAccessControls(exchange, list);
        return;
    default:
        maintainHostAttributes(exchange, list);
    }
}

} // namespace

// All three are registered for storage-system controllers only; the lock and the names come by
// BMIC, access control by SCSI.
void addHostAccessWrites(ResponderTable &table)
{
    table.add(DeviceKind::RemoteDevice, RequestFamily::Bmic, kWriteServerName, writeServerName);
    table.add(DeviceKind::RemoteDevice, RequestFamily::Bmic, kLockManagement, lockManagement);
    table.add(DeviceKind::RemoteDevice, RequestFamily::Scsi, kAccessControlOut, accessControlOut);
}

} // namespace OstrelSim
