#include "platform/ostrel/HostAccessRecords.h"

#include <algorithm>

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
    if (binary == text)
        node.fail(textAllowed ? "needs exactly one of identifier and accessId" : "needs an identifier");
    if (binary)
        return {node.at("identifier").hexBytes(kBinaryIdentifier), false};
    const std::string id = node.at("accessId").text(kTextIdentifier);
    if (id.empty())
        node.at("accessId").fail("an empty access id");
    return {std::vector<uint8_t>(id.begin(), id.end()), true};
}

AclGrant grant(const FleetNode &node)
{
    node.allowOnly({"identifier", "accessId", "protocol", "allDrives", "logicalDrives"});
    AclGrant result{identifier(node, true), 0, node.flag("allDrives", false), {}};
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
    const HostIdentifier host = identifier(node, false);
    std::copy(host.bytes.begin(), host.bytes.end(), result.host.begin());
    result.hostMode = static_cast<uint8_t>(node.integer("hostMode", 0, 255, 0));
    result.name = node.text("name", kNameLength);
    return result;
}

} // namespace

HostAccess read(const FleetNode &controller)
{
    HostAccess access;
    if (!controller.has("hostAccess"))
        return access;
    const FleetNode node = controller.at("hostAccess");
    node.allowOnly({"accessControl", "acl", "serverNames", "loggedIn", "hostAttributes"});
    access.accessControl = node.flag("accessControl", false);
    for (const FleetNode &each : node.list("acl"))
        access.acl.push_back(grant(each));
    for (const FleetNode &each : node.list("serverNames"))
        access.serverNames.push_back(serverName(each));
    for (const FleetNode &each : node.list("loggedIn")) {
        each.allowOnly({"target", "identifier", "accessId"});
        const auto target = static_cast<std::size_t>(each.integer("target", 0, 1, 0));
        access.loggedIn[target].push_back(identifier(each, true));
    }
    for (const FleetNode &each : node.list("hostAttributes"))
        access.hostAttributes.push_back(hostAttribute(each));
    return access;
}

} // namespace OstrelSim::HostAccessRecords
