/*
 * Reads the optional "layout" and "state" objects of a logical drive's description into plain
 * structures. An absent object returns the structure's own defaults, and an absent key inside a
 * present object gets the fallback written at its line. The two sets of defaults have to agree, or
 * adding an empty object to a description would change the drive. The small readers at the top ask
 * for a value within the range of the target field before narrowing it.
 */
#include "platform/ostrel/LogicalDriveDetails.h"

#include "platform/ostrel/FleetNode.h"

namespace OstrelSim {
namespace {

// The range 0 to 255 goes with the request, so the cast drops no bits.
uint8_t byteOf(const FleetNode &node, const char *key, uint8_t fallback)
{
    return static_cast<uint8_t>(node.integer(key, 0, 255, fallback));
}

uint16_t wordOf(const FleetNode &node, const char *key, uint16_t fallback)
{
    return static_cast<uint16_t>(node.integer(key, 0, 65535, fallback));
}

// Takes no fallback, unlike the byte and word readers: an absent key is 0.
uint32_t dwordOf(const FleetNode &node, const char *key)
{
    return static_cast<uint32_t>(node.unsignedInteger(key, UINT32_MAX, 0));
}

SurfaceFigures surfaceFigures(const FleetNode &state)
{
    if (!state.has("surface"))
        return {};
    const FleetNode node = state.at("surface");
    node.allowOnly({"status", "passTime", "passCount", "blocksReassigned"});
    // The braces fill the structure by position, so these values must stay in the order in which
    // SurfaceFigures declares its members.
    return {byteOf(node, "status", 0), dwordOf(node, "passTime"), dwordOf(node, "passCount"),
            dwordOf(node, "blocksReassigned")};
}

} // namespace

LogicalDriveLayout readLayout(const FleetNode &drive)
{
    LogicalDriveLayout layout;
    if (!drive.has("layout"))
        return layout;
    const FleetNode node = drive.at("layout");
    // A key read below has to be in this list too, so a new layout field needs a change in both
    // places.
    node.allowOnly({"signature", "otherSignature", "stripeSize", "dataOffset", "blocksPerDrive", "heads", "sectors",
                    "cylinders", "parityDistribution", "parityShift", "biosFlags", "bigDrive", "stripeLockUp",
                    "alignment"});
    layout.signature = dwordOf(node, "signature");
    layout.otherSignature = dwordOf(node, "otherSignature");
    layout.stripeSize = wordOf(node, "stripeSize", 0);
    layout.dataOffset = node.unsignedInteger("dataOffset", UINT64_MAX, 0);
    // 0 is not a size here: it makes LogicalDriveModel::blocksPerDrive work the figure out from
    // the drive's blocks and stripes.
    layout.blocksPerDrive = node.unsignedInteger("blocksPerDrive", UINT64_MAX, 0);
    layout.heads = byteOf(node, "heads", 0);
    layout.sectors = byteOf(node, "sectors", 0);
    layout.cylinders = wordOf(node, "cylinders", 0);
    layout.parityDistribution = byteOf(node, "parityDistribution", 0);
    layout.parityShift = byteOf(node, "parityShift", 0);
    layout.biosFlags = byteOf(node, "biosFlags", 0);
    layout.bigDrive = node.flag("bigDrive", false);
    layout.stripeLockUp = node.flag("stripeLockUp", false);
    layout.alignment = byteOf(node, "alignment", 0);
    return layout;
}

LogicalDriveState readState(const FleetNode &drive)
{
    LogicalDriveState state;
    if (!drive.has("state"))
        return state;
    const FleetNode node = drive.at("state");
    node.allowOnly({"unitFlags", "blocksLeft", "spareStatus", "spareToReplace", "rebuildingDrive",
                    "extendedRebuildingDrive", "rebuildPercent", "mediaExchanged", "expandFailure", "cablingFlags",
                    "cacheDisabled", "eraseWord", "surface"});
    state.unitFlags = byteOf(node, "unitFlags", 0);
    state.blocksLeft = node.unsignedInteger("blocksLeft", UINT64_MAX, 0);
    state.spareStatus = byteOf(node, "spareStatus", 0);
    // Pairs are appended in the order of the description, and repeated ones are kept; a pair that
    // omits a member gets 0 for it.
    for (const FleetNode &pair : node.list("spareToReplace")) {
        pair.allowOnly({"spare", "replaces"});
        state.spareToReplace.emplace_back(wordOf(pair, "spare", 0), wordOf(pair, "replaces", 0));
    }
    // The fallbacks here are all ones, not 0, because 0 is a valid drive index; they match the
    // defaults in LogicalDriveState.
    state.rebuildingDrive = byteOf(node, "rebuildingDrive", 0xFF);
    state.extendedRebuildingDrive = wordOf(node, "extendedRebuildingDrive", 0xFFFF);
    for (const FleetNode &pair : node.list("rebuildPercent")) {
        pair.allowOnly({"drive", "percent"});
        state.rebuildPercent.emplace_back(wordOf(pair, "drive", 0), byteOf(pair, "percent", 0));
    }
    state.mediaExchanged = byteOf(node, "mediaExchanged", 0);
    state.expandFailure = byteOf(node, "expandFailure", 0);
    state.cablingFlags = byteOf(node, "cablingFlags", 0);
    state.cacheDisabled = node.flag("cacheDisabled", false);
    state.eraseWord = wordOf(node, "eraseWord", 0);
    // Takes the state node, not the drive: the "surface" object is nested inside "state".
    state.surface = surfaceFigures(node);
    return state;
}

} // namespace OstrelSim
