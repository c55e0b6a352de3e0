/*
 * Keeps a storage system's access list in memory, edits it and sends it back. report comes first,
 * because it supplies the entries that the edits search and the generation that goes out with the
 * list. grant, revoke and addHost mark the entries they alter; sendChanged picks out the marked
 * ones, while sendAll takes the whole list. Reading and sending both go through
 * executeWithKeyFallback.
 */
#include "operations/settings/AccessListChange.h"

#include "operations/settings/AccessKeyFallback.h"

#include "operations/discovery/switches/AccessKey.h"

#include "foundation/HexText.h"
#include "foundation/TextUtilities.h"
#include "transport/AclPageLayout.h"
#include "transport/KVZ2ManageACL.h"
#include "transport/KVZ2ReportACL.h"

#include <algorithm>
#include <cstring>

namespace Operations {
namespace {

constexpr int kBinaryIdentifier = 8;
constexpr int kTextIdentifier = 16;
constexpr uint8_t kSasProtocol = 6;

// Gives both kinds of entry one text form to compare: 8 raw bytes become 16 hexadecimal digits,
// and other identifiers are read from a fixed field of 16 characters.
Common::string identifierText(const AclEntry &entry)
{
    if (entry.identifierType == kTransportIdentifier)
        return Common::toHexString(entry.identifier, kBinaryIdentifier, "");
    return Common::fromFixedField(entry.identifier, kTextIdentifier);
}

bool holds(const AclEntry &entry, unsigned short lun)
{
    return std::find(entry.luns.begin(), entry.luns.end(), lun) != entry.luns.end();
}

} // namespace

AccessListChange::AccessListChange(Schema::StorageSystem &system)
    : system_(system), form_(hostIdentifierForm(system.GetSharedThis()))
{
}

bool AccessListChange::report()
{
    KVZ2ReportACL command(entries_, generation_);
    return executeWithKeyFallback(command, system_);
}

// The pointer leads into entries_ itself, so a change made through it is what gets sent later.
AclEntry *AccessListChange::find(const Common::string &identifier)
{
    for (AclEntry &entry : entries_) {
        if (identifierText(entry) == identifier)
            return &entry;
    }
    return nullptr;
}

// The 8-byte forms are made only of exactly 16 hexadecimal digits, so that no identifier is
// decoded into bytes that name another host.
std::optional<AclEntry> AccessListChange::newEntry(const Common::string &identifier) const
{
    AclEntry entry;
    if (!isBinary(form_)) {
        if (identifier.empty() || identifier.size() > kTextIdentifier)
            return std::nullopt;
        // Only the characters are copied, without a terminator: an identifier of 16 fills the
        // field exactly, and a longer one was refused above.
        std::memcpy(entry.identifier, identifier.c_str(), static_cast<std::size_t>(identifier.size()));
        return entry;
    }
    const std::optional<Common::string> checked = checkedIdentifier(identifier, form_);
    if (!checked)
        return std::nullopt;
    entry.identifierType = kTransportIdentifier;
    entry.protocol = form_ == HostIdentifierForm::Sas ? kSasProtocol : 0;
    // Two digits make one byte: byte 3 comes from digits 6 and 7, and byte 7 from digits 14 and
    // 15, the last of the 16.
    for (int at = 0; at < kBinaryIdentifier; ++at)
        entry.identifier[at] = Common::hexDigitsToByte(checked->c_str() + 2 * at);
    return entry;
}

bool AccessListChange::grant(const Common::string &identifier, unsigned short lun)
{
    AclEntry *entry = find(identifier);
    if (entry == nullptr) {
        std::optional<AclEntry> added = newEntry(identifier);
        if (!added)
            return false;
        // A new entry gets either the flag or one LUN: for 0xFFFF no LUN is added, since the flag
        // covers them all.
        added->allGranted = lun == kEveryLogicalDrive;
        if (lun != kEveryLogicalDrive)
            added->luns.push_back(lun);
        added->changed = true;
        entries_.push_back(*added);
        return true;
    }
    if (lun == kEveryLogicalDrive) {
        // The flag takes the place of the single LUNs, so those are dropped.
        entry->luns.clear();
        entry->allGranted = true;
        entry->changed = true;
    } else if (!holds(*entry, lun)) {
        // A LUN the entry already holds is not added twice and leaves the entry unmarked, so
        // sendChanged does not send it for that.
        entry->luns.push_back(lun);
        entry->changed = true;
    }
    return true;
}

void AccessListChange::revoke(const Common::string &identifier, unsigned short lun)
{
    AclEntry *entry = find(identifier);
    // A host without an entry has nothing to lose, so none is created.
    if (entry == nullptr)
        return;
    if (lun == kEveryLogicalDrive) {
        entry->luns.clear();
        entry->allGranted = false;
        // The emptied entry stays in the list and is marked, because the controller learns of the
        // revocation only when the entry is sent.
        entry->changed = true;
    } else if (holds(*entry, lun)) {
        entry->luns.remove(lun);
        entry->changed = true;
    }
}

bool AccessListChange::addHost(const Common::string &identifier)
{
    std::optional<AclEntry> added = newEntry(identifier);
    if (!added)
        return false;
    added->changed = true;
    entries_.push_back(*added);
    return true;
}

bool AccessListChange::sendChanged()
{
    // The entries are copied and their marks in entries_ stay set, so a second call sends them
    // again.
    Common::list<AclEntry> changed;
    for (const AclEntry &entry : entries_) {
        if (entry.changed)
            changed.push_back(entry);
    }
    return changed.empty() || send(changed);
}

bool AccessListChange::sendAll()
{
    return send(entries_);
}

bool AccessListChange::send(const Common::list<AclEntry> &entries)
{
    // The generation is the one report stored, or 0 when none was read.
    KVZ2ManageACL command(entries, GetAccessKey(), generation_);
    return executeWithKeyFallback(command, system_);
}

} // namespace Operations
