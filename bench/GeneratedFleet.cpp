/*
 * Builds the JSON description of a simulated fleet from a controller count alone, so the same
 * count gives the same text. Small builders each return one JSON object, and the controller
 * builder nests them and passes its index down. That index goes into the names, serial numbers and
 * hex addresses to keep them apart. Drive numbers tie the parts together: logical drives refer to
 * physical drives by them.
 */
#include "bench/GeneratedFleet.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace Bench {

namespace {

using nlohmann::json;

// Also the number of drives in a logical drive, so each logical drive lies within one enclosure:
// drives 0 to 3 in the first, 4 to 7 in the second.
constexpr unsigned drivesPerEnclosure = 4;

// Fixed-width hex text with the controller's index in the low digits, so no two devices of the
// fleet share an address or a WWID.
std::string hex(unsigned long long prefix, unsigned controller, unsigned device)
{
    // Ten, four and two digits plus the terminator make 17: prefix 0x5000C50010, controller 1 and
    // device 5 give 5000C50010000105. The widths are minimums, so a device above 0xFF or a
    // controller above 0xFFFF would push the last digits out of the buffer.
    char text[17];
    std::snprintf(text, sizeof text, "%010llX%04X%02X", prefix, controller, device);
    return text;
}

std::string numbered(const char *prefix, unsigned number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%04u", prefix, number);
    return text;
}

json physicalDrive(unsigned controller, unsigned number, unsigned boxIndex, const char *port)
{
    // Each controller has a range of a hundred serial numbers, so drive 7 of controller 3 is
    // BENPD0307. Drive 5 has box index 1, box 2 and bay 2.
    return {{"number", number},           {"vendorId", "QUARN"},
            {"productId", "DG0146FARVU"}, {"serialNumber", numbered("BENPD", controller * 100 + number)},
            {"firmwareRevision", "HPD6"}, {"rpm", 10000},
            {"blocks", 286749488},        {"port", port},
            {"box", boxIndex + 1},        {"bay", number % drivesPerEnclosure + 1},
            {"boxIndex", boxIndex},       {"wwid", hex(0x5000C50010, controller, number)}};
}

// The WWID byte is separate from the number because numbers start at 256, which does not fit the
// two device digits of hex(). Within one controller the bytes must differ: 0 and 1 for its
// enclosures, 0x40 for the storage system, 0x80 for the expander.
json sep(unsigned controller, unsigned number, const char *productId, unsigned wwidByte)
{
    return {{"number", number},
            {"vendorId", "QUARN"},
            {"productId", productId},
            {"firmwareRevision", "2.10"},
            {"wwid", hex(0x5001438011, controller, wwidByte)}};
}

json enclosure(unsigned controller, unsigned boxIndex, const char *port, unsigned bays)
{
    json described = {{"boxIndex", boxIndex},
                      {"box", boxIndex + 1},
                      {"port", port},
                      {"bays", bays},
                      {"serialNumber", numbered(boxIndex == 0 ? "BENENCI" : "BENENCE", controller)},
                      {"vendorId", "QUARN"},
                      {"productId", "Qev26"},
                      {"seps", json::array({sep(controller, 256 + boxIndex, "Qev26", boxIndex)})}};
    if (boxIndex == 0) {
        described["expanders"] = json::array({{{"number", 258},
                                               {"vendorId", "QUARN"},
                                               {"productId", "SAS EXPANDER"},
                                               {"firmwareRevision", "1.20"},
                                               {"wwid", hex(0x5001438011, controller, 0x80)},
                                               {"asicRevision", 3}}});
    } else {
        described["external"] = true;
    }
    return described;
}

json storageSystem(unsigned controller)
{
    json box = {{"boxIndex", 0},
                {"box", 1},
                {"bays", 12},
                {"serialNumber", numbered("BENBOXENC", controller)},
                {"vendorId", "QUARN"},
                {"productId", "QEV2410s"},
                {"seps", json::array({sep(controller, 256, "QEV2410s SEP", 0x40)})}};
    return {{"name", numbered("box", controller)},
            {"productId", "QEV2410s"},
            {"serialNumber", numbered("BENBOXCTL", controller)},
            {"chassisSerialNumber", numbered("BENBOX", controller)},
            {"firmwareRevision", "3.00"},
            {"enclosures", json::array({box})}};
}

json logicalDrive(unsigned controller, unsigned number)
{
    json drives = json::array();
    for (unsigned drive = 0; drive < drivesPerEnclosure; ++drive)
        drives.push_back(number * drivesPerEnclosure + drive);
    // Sixteen digits from hex() and sixteen zeros make a 32-digit identifier.
    return {{"number", number},     {"label", number == 0 ? "System" : "Data"},
            {"inUse", number == 0}, {"identifier", hex(0x600508B100, controller, number) + "0000000000000000"},
            {"blocks", 286677120},  {"drives", drives}};
}

json controller(unsigned index)
{
    const char *ports[] = {"1I", "1E"};
    json drives = json::array();
    for (unsigned boxIndex = 0; boxIndex < 2; ++boxIndex) {
        for (unsigned slot = 0; slot < drivesPerEnclosure; ++slot)
            drives.push_back(physicalDrive(index, boxIndex * drivesPerEnclosure + slot, boxIndex, ports[boxIndex]));
    }
    // Bus numbers stop at 255 and carry into the domain, so index 300 is domain 1, bus 44. Slots
    // run from 1 to 254 and start over at index 254, so they do not identify a controller in a
    // larger fleet.
    return {{"name", numbered("ctl", index)},
            {"board", "KOLVISH"},
            {"pci", {{"domain", index / 256}, {"bus", index % 256}, {"device", 0}, {"function", 0}}},
            {"slot", index % 254 + 1},
            {"serialNumber", numbered("BENCTL", index)},
            {"cacheSerialNumber", numbered("BENCACHE", index)},
            {"firmwareRevision", "2.50"},
            {"vendorId", "QUARN"},
            {"productId", "KOLVISH"},
            {"cache", {{"memoryMB", 1024}, {"readPercent", 25}, {"batteries", 1}}},
            {"ports", json::array({{{"name", "1I"}, {"sasAddress", hex(0x5001438002, index, 0)}},
                                   {{"name", "1E"}, {"external", true}, {"sasAddress", hex(0x5001438002, index, 4)}}})},
            {"logicalDrives", json::array({logicalDrive(index, 0), logicalDrive(index, 1)})},
            {"physicalDrives", drives},
            {"enclosures", json::array({enclosure(index, 0, "1I", 8), enclosure(index, 1, "1E", 12)})},
            {"remoteDevices", json::array({storageSystem(index)})}};
}

} // namespace

std::string generatedFleet(unsigned controllers)
{
    // A count of zero leaves an empty list, not a missing key.
    json described = {{"libraryVersion", "8.60.2.0"}, {"controllers", json::array()}};
    for (unsigned index = 0; index < controllers; ++index)
        described["controllers"].push_back(controller(index));
    return described.dump();
}

} // namespace Bench
