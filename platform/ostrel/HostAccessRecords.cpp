/*
 * Translates a controller's host access between its JSON object and the HostAccess structure.
 * Reading goes from readObject through one helper per kind of entry, and each helper first rejects
 * unknown members and then checks lengths and ranges, so that the command handlers can copy the
 * values into fixed fields. describeChanges goes the other way and must write only members that
 * readObject accepts, since a saved state is read back through it.
 */
#include "platform/ostrel/HostAccessRecords.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace OstrelSim::HostAccessRecords {
namespace {

constexpr std::size_t kBinaryIdentifier = 8;
constexpr std::size_t kTextIdentifier = 16;
constexpr std::size_t kNameLength = 16;
constexpr uint16_t kMostLogicalDriveNumber = 0x3FFF; // what a LUN descriptor's 14 bits hold

// `identifier` (8 bytes) or `accessId` (text); exactly one of them.
HostIdentifier identifier(const FleetNode &node, bool textAllowed)
{
    const bool binary = node.has("identifier");
    const bool text = textAllowed && node.has("accessId");
    // One comparison catches both mistakes, neither member given and both given. The code below
    // relies on fail not returning.
    if (binary == text)
        node.fail(textAllowed ? "needs exactly one of identifier and accessId" : "needs an identifier");
    if (binary)
        return {node.at("identifier").hexBytes(kBinaryIdentifier), false};
    const std::string id = node.at("accessId").text(kTextIdentifier);
    // An empty text would name no host; a MANAGE ACL page with an empty access id is refused
    // likewise.
    if (id.empty())
        node.at("accessId").fail("an empty access id");
    return {std::vector<uint8_t>(id.begin(), id.end()), true};
}

AclGrant grant(const FleetNode &node)
{
    node.allowOnly({"identifier", "accessId", "protocol", "allDrives", "logicalDrives"});
    // allDrives and logicalDrives may both be given; REPORT ACL then shows the grant as all drives
    // and lists none of them.
    AclGrant result{identifier(node, true), 0, node.flag("allDrives", false), {}};
    // Takes any four-bit protocol, although a MANAGE ACL page may carry only 0 or 6. REPORT ACL
    // places the identifier of every protocol other than 6 where Fibre Channel has it.
    result.protocol = static_cast<uint8_t>(node.integer("protocol", 0, 15, 0));
    for (const FleetNode &number : node.list("logicalDrives"))
        result.logicalDrives.push_back(static_cast<uint16_t>(number.integer(0, kMostLogicalDriveNumber)));
    return result;
}

ServerName serverName(const FleetNode &node)
{
    node.allowOnly({"name", "identifier", "accessId"});
    return {node.text("name", kNameLength), identifier(node, true)};
}

HostAttribute hostAttribute(const FleetNode &node)
{
    node.allowOnly({"identifier", "hostMode", "name"});
    HostAttribute result;
    // Text is not allowed here because HostAttribute holds exactly eight bytes, and the copy below
    // has no length check of its own.
    const HostIdentifier host = identifier(node, false);
    std::copy(host.bytes.begin(), host.bytes.end(), result.host.begin());
    result.hostMode = static_cast<uint8_t>(node.integer("hostMode", 0, 255, 0));
    result.name = node.text("name", kNameLength);
    return result;
}

// In the order of LockHolder's enumerators: reading casts the index to the enum and
// describeChanges indexes with the enum, so a new holder must be added at the same place in both.
constexpr std::array<const char *, 3> kLockHolders = {"none", "thisHost", "otherHost"};

LockHolder lockHolder(const FleetNode &node)
{
    // A missing member reads as "none", so the failure below is reached only when a lock was
    // given.
    const std::string holder = node.text("lock", 16, kLockHolders[0]);
    for (std::size_t i = 0; i < kLockHolders.size(); ++i) {
        if (holder == kLockHolders[i])
            return static_cast<LockHolder>(i);
    }
    node.at("lock").fail("expected none, thisHost or otherHost");
    return LockHolder::None;
}

// High digit first, two digits a byte: 0x5A becomes "5A".
std::string hexText(const uint8_t *bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

void describeIdentifier(nlohmann::ordered_json &object, const HostIdentifier &host)
{
    if (host.text)
        object["accessId"] = std::string(host.bytes.begin(), host.bytes.end());
    else
        object["identifier"] = hexText(host.bytes.data(), std::min(host.bytes.size(), kBinaryIdentifier));
}

} // namespace

HostAccess read(const FleetNode &controller)
{
    // Absence is no error: the default HostAccess has access control off, empty lists and no lock
    // holder.
    if (!controller.has("hostAccess"))
        return {};
    return readObject(controller.at("hostAccess"));
}

// Sets only what the object describes. Both generations stay 0, `changed` stays false and the log
// of ACCESS CONTROL OUT stays empty, so a caller that updates a live controller must copy single
// members rather than the whole result.
HostAccess readObject(const FleetNode &node)
{
    HostAccess access;
    node.allowOnly({"accessControl", "acl", "serverNames", "loggedIn", "hostAttributes", "lock"});
    access.lock = lockHolder(node);
    access.accessControl = node.flag("accessControl", false);
    for (const FleetNode &each : node.list("acl"))
        access.acl.push_back(grant(each));
    for (const FleetNode &each : node.list("serverNames"))
        access.serverNames.push_back(serverName(each));
    for (const FleetNode &each : node.list("loggedIn")) {
        each.allowOnly({"target", "identifier", "accessId"});
        // The range 0 to 1 keeps the index inside the two target lists; an entry without a target
        // belongs to target 0.
        const auto target = static_cast<std::size_t>(each.integer("target", 0, 1, 0));
        access.loggedIn[target].push_back(identifier(each, true));
    }
    for (const FleetNode &each : node.list("hostAttributes"))
        access.hostAttributes.push_back(hostAttribute(each));
    return access;
}

nlohmann::ordered_json describeChanges(const HostAccess &access)
{
    // The lists are created as arrays up front, so an empty one is saved as [] and a load clears
    // the description's entries instead of leaving them. Adding loggedIn here would make the saved
    // state unloadable, because HostAccessState::prepare refuses it.
    nlohmann::ordered_json object = {{"accessControl", access.accessControl},
                                     {"acl", nlohmann::ordered_json::array()},
                                     {"serverNames", nlohmann::ordered_json::array()},
                                     {"hostAttributes", nlohmann::ordered_json::array()},
                                     {"lock", kLockHolders[static_cast<std::size_t>(access.lock)]}};
    for (const AclGrant &grant : access.acl) {
        nlohmann::ordered_json each;
        describeIdentifier(each, grant.host);
        each["protocol"] = grant.protocol;
        each["allDrives"] = grant.allDrives;
        each["logicalDrives"] = grant.logicalDrives;
        object["acl"].push_back(each);
    }
    for (const ServerName &name : access.serverNames) {
        nlohmann::ordered_json each = {{"name", name.name}};
        describeIdentifier(each, name.host);
        object["serverNames"].push_back(each);
    }
    for (const HostAttribute &host : access.hostAttributes) {
        object["hostAttributes"].push_back({{"identifier", hexText(host.host.data(), host.host.size())},
                                            {"hostMode", host.hostMode},
                                            {"name", host.name}});
    }
    return object;
}

} // namespace OstrelSim::HostAccessRecords
