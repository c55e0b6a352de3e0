/*
 * Turns the part of a fleet description that goes beyond a device's identity into a DriveDetails
 * value. The entry point hands the node to one helper for each nested section and reads the erase
 * settings itself. Nearly all numbers pass through one template that takes its upper limit from
 * the field's type, while the monitoring counters take theirs from the width in the counter table.
 * Sections that are absent leave the defaults of the structures in place.
 */
#include "platform/ostrel/DriveDetails.h"

#include "platform/ostrel/EraseRequests.h"
#include "platform/ostrel/FleetNode.h"

#include "platform/ostrel/MnpStatistics.h"

namespace OstrelSim::DriveRecords {
namespace {

// The field's type sets the largest accepted value: for a uint8_t, inverting zero yields the int
// -1, and the cast back makes it 255. The field's present value is passed along as the fallback,
// so it must hold its default before the call.
template <class Field>
void read(const FleetNode &node, const char *key, Field &field)
{
    field = static_cast<Field>(node.unsignedInteger(key, static_cast<Field>(~Field(0)), field));
}

DriveIdentifyFields identifyFields(const FleetNode &node)
{
    // A new field needs its key in this list as well as a read below.
    node.allowOnly({"reservedBlocks",
                    "stamped",
                    "lastFailureReason",
                    "deviceFlags",
                    "moreDeviceFlags",
                    "yetMoreDeviceFlags",
                    "evenMoreDeviceFlags",
                    "qevSupport",
                    "extraDeviceFlags",
                    "currentTemperature",
                    "temperatureThreshold",
                    "maximumTemperature",
                    "logicalBlocksPerPhysicalBlock",
                    "powerOnHours",
                    "percentEnduranceUsed",
                    "driveAuthentication",
                    "carrierAuthentication",
                    "carrierApplicationVersion",
                    "carrierBootloaderVersion",
                    "scsiBus",
                    "scsiId"});
    DriveIdentifyFields fields;
    read(node, "reservedBlocks", fields.reservedBlocks);
    read(node, "stamped", fields.stamped);
    read(node, "lastFailureReason", fields.lastFailureReason);
    read(node, "deviceFlags", fields.deviceFlags);
    read(node, "moreDeviceFlags", fields.moreDeviceFlags);
    read(node, "yetMoreDeviceFlags", fields.yetMoreDeviceFlags);
    read(node, "evenMoreDeviceFlags", fields.evenMoreDeviceFlags);
    read(node, "qevSupport", fields.qevSupport);
    read(node, "extraDeviceFlags", fields.extraDeviceFlags);
    read(node, "currentTemperature", fields.currentTemperature);
    read(node, "temperatureThreshold", fields.temperatureThreshold);
    read(node, "maximumTemperature", fields.maximumTemperature);
    read(node, "logicalBlocksPerPhysicalBlock", fields.logicalBlocksPerPhysicalBlock);
    read(node, "powerOnHours", fields.powerOnHours);
    read(node, "percentEnduranceUsed", fields.percentEnduranceUsed);
    read(node, "driveAuthentication", fields.driveAuthentication);
    read(node, "carrierAuthentication", fields.carrierAuthentication);
    read(node, "carrierApplicationVersion", fields.carrierApplicationVersion);
    read(node, "carrierBootloaderVersion", fields.carrierBootloaderVersion);
    read(node, "scsiBus", fields.scsiBus);
    read(node, "scsiId", fields.scsiId);
    return fields;
}

std::vector<PhyEntry> phys(const FleetNode &node)
{
    std::vector<PhyEntry> entries;
    for (const FleetNode &phy : node.list("phys")) {
        phy.allowOnly({"attached", "index", "rate"});
        PhyEntry entry;
        read(phy, "attached", entry.attached);
        read(phy, "index", entry.index);
        read(phy, "rate", entry.rate);
        entries.push_back(entry);
    }
    // Exactly 256 entries pass. The lookup of the key is reached only with a non-empty list, so
    // the key is there.
    if (entries.size() > 256)
        node.at("phys").fail("at most 256 phys");
    return entries;
}

std::map<std::string, uint64_t> mnp(const FleetNode &node)
{
    std::map<std::string, uint64_t> values;
    if (!node.has("mnp"))
        return values;
    const FleetNode counters = node.at("mnp");
    std::vector<const char *> keys;
    // The permitted keys come from the same table the loop below walks, so a counter added to the
    // table is both allowed and read.
    for (const MnpCounter &counter : mnpCounters())
        keys.push_back(counter.key);
    counters.allowOnly(keys);
    for (const MnpCounter &counter : mnpCounters()) {
        // A counter that is not given stays out of the map, which keeps it distinct from one given
        // as 0.
        if (!counters.has(counter.key))
            continue;
        // A width of 2 bytes gives 65535. Eight bytes are handled apart because shifting a 64-bit
        // value by 64 is undefined.
        const uint64_t maximum = counter.width == 8 ? UINT64_MAX : (uint64_t{1} << (8 * counter.width)) - 1;
        values[counter.key] = counters.at(counter.key).unsignedInteger(maximum);
    }
    return values;
}

} // namespace

DriveDetails details(const FleetNode &node)
{
    DriveDetails details;
    // Without this section the drive keeps the structure's defaults, among them device flags of
    // 0x01.
    if (node.has("identify"))
        details.identify = identifyFields(node.at("identify"));
    details.phys = phys(node);
    details.mnp = mnp(node);
    read(node, "eraseWord", details.eraseWord);
    details.eraseEnd = eraseEndState(node);
    return details;
}

} // namespace OstrelSim::DriveRecords
