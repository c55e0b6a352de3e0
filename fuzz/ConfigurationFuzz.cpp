// Sequences of array and logical-drive configuration operations, with their arguments from the
// fuzzer, performed over a small simulated controller that is discovered again after each. The
// first byte of the input chooses the controller's fleet; each record after it is one operation:
// its kind, the device it is performed on and its arguments, each a drive, array or logical drive
// of the tree, a value the operation's own description offers, a number, a size near a cylinder
// boundary or a text. After every operation it aborts when one of these breaks:
// - the planning model holds no plan;
// - a request refused before anything reached the controller leaves the tree and the
//   controller's configuration as they were (a move or replace onto a new array may leave that
//   array pending, as it does when a later step fails);
// - every logical drive keeps exactly the blocks it had, whatever its geometry, but the one an
//   extend names, which never shrinks; none disappears but by the delete or join asked for;
// - no logical drive changes its drives but by an operation that moves or reshapes arrays;
// - no two logical drives share a block of a drive, and no two arrays share a drive;
// - a join that fails has changed nothing: every pair is judged from the tree before the first
//   is joined, and the simulated controller, discovered afresh, answers as the tree shows it;
// - an extend to a size above the current one that answers success leaves the drive larger;
// - an operation that does not answer success has sent no configuration write: what it would
//   refuse, its plan foresees before the first write.
// Before the first operation the tree must show the arrays and logical drives of the fleet the
// input chose, so that no input runs against an empty controller unseen. A crash is a finding of
// its own.
#include "bench/support/LibraryBringUp.h"
#include "fuzz/EmptyMachine.h"

#include "commands/PhysicalDriveMap.h"
#include "core/Capability.h"
#include "core/DeviceFinder.h"
#include "core/DeviceOperation.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteArray.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteHealArray.h"
#include "operations/configuration/WriteJoinArray.h"
#include "operations/configuration/WriteManageSpareDrive.h"
#include "operations/configuration/WriteMigrateLogicalDrive.h"
#include "operations/configuration/WriteMoveArray.h"
#include "operations/configuration/WriteMoveLogicalDrive.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/configuration/WriteReplaceArray.h"
#include "operations/configuration/WriteShrinkArray.h"
#include "operations/configuration/WriteSplitArray.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

// ctl0 with eight drives: RAID 5 drives 0 and 1 on drives 0-2 with spare 3, a mirror (2) on
// drives 4-5, and drives 6 and 7 unassigned.
const char *const kSpareAndMirror = R"({"controllers": [
  {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "FUZZCFG",
   "logicalDrives": [
     {"number": 0, "blocks": 8160, "faultTolerance": 3, "drives": [0, 1, 2], "spares": [3],
      "layout": {"stripeSize": 16, "dataOffset": 0, "heads": 255, "sectors": 32, "cylinders": 1}},
     {"number": 1, "blocks": 16320, "faultTolerance": 3, "drives": [0, 1, 2], "spares": [3],
      "layout": {"stripeSize": 16, "dataOffset": 4080, "heads": 255, "sectors": 32, "cylinders": 2}},
     {"number": 2, "blocks": 8160, "faultTolerance": 2, "drives": [4, 5],
      "layout": {"signature": 11, "otherSignature": 22, "stripeSize": 16, "dataOffset": 0, "heads": 255,
                 "sectors": 32, "cylinders": 1}}],
   "physicalDrives": [{"number": 0, "blocks": 200000}, {"number": 1, "blocks": 200000},
                      {"number": 2, "blocks": 200000}, {"number": 3, "blocks": 200000},
                      {"number": 4, "blocks": 200000}, {"number": 5, "blocks": 200000},
                      {"number": 6, "blocks": 300000}, {"number": 7, "blocks": 300000}]}]})";

// The halves of splits: array P (logical drives 0 and 1 on drives 0-1, the second a RAID 1 half
// where `mirrored`) and array Q (2 and 3 on drives 2-3) carry each other's signatures, the
// second pair crosswise only where `crossing`; array R, a RAID 1 half (4, on drives 4-5), and
// array S (5, on drive 6) carry each other's too. Drive 7 is unassigned.
std::string halves(bool mirrored, bool crossing)
{
    const auto drive = [](int number, const char *drives, int faultTolerance, int offset, int signature, int other) {
        return R"({"number": )" + std::to_string(number) + R"(, "blocks": 8160, "faultTolerance": )" +
               std::to_string(faultTolerance) + R"(, "drives": )" + drives + R"(, "layout": {"signature": )" +
               std::to_string(signature) + R"(, "otherSignature": )" + std::to_string(other) +
               R"(, "stripeSize": 16, "dataOffset": )" + std::to_string(offset) +
               R"(, "heads": 255, "sectors": 32, "cylinders": 1}})";
    };
    return drive(0, "[0, 1]", 0, 0, 11, 22) + ", " + drive(1, "[0, 1]", mirrored ? 2 : 0, 4080, 33, 44) + ", " +
           drive(2, "[2, 3]", 0, 0, 22, 11) + ", " + drive(3, "[2, 3]", 0, 4080, crossing ? 44 : 45, 33) + ", " +
           drive(4, "[4, 5]", 2, 0, 55, 66) + ", " + drive(5, "[6]", 0, 0, 66, 55);
}

// Drives whose sizes sit on and just above the 65,535-cylinder limit at 32 and 63 sectors, on
// drives 0 and 1 of their own, and RAID 5 drives of whole cylinders at 32 and 63 sectors on
// drives 2-4. Drives 5-7 are unassigned.
std::string cylinderLimits(bool above)
{
    const auto drive = [](int number, uint64_t blocks, int faultTolerance, const char *drives, int offset,
                          int sectors) {
        const uint64_t cylinders = std::min<uint64_t>(blocks / (255u * sectors), 65535);
        // Past 65,535 cylinders the controller reports the size in its 64-bit field.
        const bool bigSize = blocks > 65535ull * 255 * sectors;
        return R"({"number": )" + std::to_string(number) + R"(, "blocks": )" + std::to_string(blocks) +
               R"(, "faultTolerance": )" + std::to_string(faultTolerance) + R"(, "drives": )" + drives +
               R"(, "layout": {"stripeSize": 16, "dataOffset": )" + std::to_string(offset) +
               R"(, "heads": 255, "sectors": )" + std::to_string(sectors) + R"(, "cylinders": )" +
               std::to_string(cylinders) + (bigSize ? R"(, "bigDrive": true)" : "") + "}}";
    };
    return drive(0, above ? 534765601 : 534765600, 0, "[0]", 0, 32) + ", " +
           drive(1, above ? 1052819776 : 1052819775, 0, "[1]", 0, 63) + ", " + drive(2, 16320, 3, "[2, 3, 4]", 0, 32) +
           ", " + drive(3, 32130, 3, "[2, 3, 4]", 8160, 63);
}

// RAID 5 drives of other geometries on drives 0-2, each behind the one before: 255 x 32 x 1,
// 64 x 32 x 5, 128 x 32 x 3, and 10,000 blocks that are not whole cylinders (its table one
// cylinder; the size in the 64-bit field where `bigSize`, else only in the reported count, which
// no configuration written back can carry); a mirror (4) on drives 3-4. Drives 5-7 are
// unassigned.
std::string otherGeometries(bool bigSize)
{
    const auto drive = [](int number, uint64_t blocks, const char *drives, int faultTolerance, uint64_t offset,
                          int heads, int cylinders, bool big) {
        return R"({"number": )" + std::to_string(number) + R"(, "blocks": )" + std::to_string(blocks) +
               R"(, "faultTolerance": )" + std::to_string(faultTolerance) + R"(, "drives": )" + drives +
               R"(, "layout": {"stripeSize": 16, "dataOffset": )" + std::to_string(offset) + R"(, "heads": )" +
               std::to_string(heads) + R"(, "sectors": 32, "cylinders": )" + std::to_string(cylinders) +
               (big ? R"(, "bigDrive": true)" : "") + "}}";
    };
    return drive(0, 8160, "[0, 1, 2]", 3, 0, 255, 1, false) + ", " +
           drive(1, 10240, "[0, 1, 2]", 3, 4080, 64, 5, false) + ", " +
           drive(2, 12288, "[0, 1, 2]", 3, 9200, 128, 3, false) + ", " +
           drive(3, 10000, "[0, 1, 2]", 3, 15344, 255, 1, bigSize) + ", " +
           drive(4, 10240, "[3, 4]", 2, 0, 64, 5, false);
}

std::string controllerWith(const std::string &logicalDrives, bool nWay, uint64_t largeBlocks, int drives = 8)
{
    std::string physical;
    for (int n = 0; n < drives; ++n)
        physical += (n == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) + R"(, "blocks": )" +
                    std::to_string(n < 2 ? largeBlocks : 200000) + "}";
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},)"
           R"( "serialNumber": "FUZZCFG", "raid": {"splitMirror": true, "onlineSplitMirror": true, "nwayMirroring": )" +
           std::string(nWay ? "true" : "false") + R"(, "largeLogicalDrives": true, "raid6": true}, "logicalDrives": [)" +
           logicalDrives + R"(], "physicalDrives": [)" + physical + "]}]}";
}

// Whole stripes on every data drive, as the controller lays a drive out; the last stripe takes
// the remainder when the stripes divide evenly among the drives.
uint64_t wholeStripes(uint64_t blocks, uint64_t stripe, uint64_t dataDrives)
{
    const uint64_t rows = blocks / (stripe * dataDrives);
    if ((blocks / stripe) % dataDrives == 0)
        return stripe * rows + blocks % stripe;
    return stripe * (rows + 1);
}

enum class Footprint { Short, Whole };

// An array of four logical drives, numbered from `first`, each directly behind the one before:
// "front" 8,160 | 10,240 | 10,000 | 8,160 blocks, "back" 10,001 | 8,160 | 8,161 | 8,160. Each
// reports the footprint `reported` (the blocks over the data drives, rounded down, or whole
// stripes) and the next starts right after `packed` of it. A size that is not whole 255 x 32
// cylinders travels in the 64-bit field; 10,240 blocks are 64 x 32 x 5.
std::string stack(int first, bool front, const char *drives, int faultTolerance, uint64_t dataDrives,
                  Footprint reported, Footprint packed)
{
    const uint64_t frontSizes[] = {8160, 10240, 10000, 8160};
    const uint64_t backSizes[] = {10001, 8160, 8161, 8160};
    constexpr uint64_t stripe = 16;
    std::string all;
    uint64_t offset = 0;
    for (int n = 0; n < 4; ++n) {
        const uint64_t blocks = front ? frontSizes[n] : backSizes[n];
        const uint64_t shortFootprint = blocks / dataDrives;
        const uint64_t whole = wholeStripes(blocks, stripe, dataDrives);
        const bool sixtyFour = blocks == 10240;
        all += (all.empty() ? "" : ", ") + std::string(R"({"number": )") + std::to_string(first + n) +
               R"(, "blocks": )" + std::to_string(blocks) + R"(, "faultTolerance": )" +
               std::to_string(faultTolerance) + R"(, "drives": )" + drives +
               R"(, "layout": {"stripeSize": 16, "dataOffset": )" + std::to_string(offset) +
               R"(, "blocksPerDrive": )" + std::to_string(reported == Footprint::Short ? shortFootprint : whole) +
               R"(, "heads": )" + (sixtyFour ? "64" : "255") + R"(, "sectors": 32, "cylinders": )" +
               (sixtyFour ? "5" : "1") + (blocks % 8160 != 0 && !sixtyFour ? R"(, "bigDrive": true)" : "") + "}}";
        offset += packed == Footprint::Short ? shortFootprint : whole;
    }
    return all;
}

// Two stacks: RAID 5 "front" on drives 0-3 and RAID 5 "back" on drives 4-6, or (`mirrorAndSix`)
// RAID 1+0 "back" on drives 0-3 and RAID 6 "front" on drives 4-8. `firstPacked` is how the first
// array is packed, the second the other way; with whole footprints both are reported whole and
// packed after them.
std::string stacks(bool mirrorAndSix, Footprint reported, Footprint firstPacked)
{
    const Footprint secondPacked =
        reported == Footprint::Whole ? Footprint::Whole
                                     : (firstPacked == Footprint::Whole ? Footprint::Short : Footprint::Whole);
    if (mirrorAndSix)
        return stack(0, false, "[0, 1, 2, 3]", 2, 2, reported, firstPacked) + ", " +
               stack(4, true, "[4, 5, 6, 7, 8]", 5, 3, reported, secondPacked);
    return stack(0, true, "[0, 1, 2, 3]", 3, 3, reported, firstPacked) + ", " +
           stack(4, false, "[4, 5, 6]", 3, 2, reported, secondPacked);
}

struct Fleet {
    std::string description;
    bool nWay;
};

// The fleets the first byte of an input chooses from; the first is the one inputs without a
// choice were written for.
const std::vector<Fleet> &fleets()
{
    static const std::vector<Fleet> all{
        {kSpareAndMirror, false},
        {controllerWith(halves(false, true), false, 200000), false},
        {controllerWith(halves(false, false), false, 200000), false},
        {controllerWith(halves(true, true), false, 200000), false},
        {controllerWith(halves(true, true), true, 200000), true},
        {controllerWith(cylinderLimits(true), false, 1200000000), false},
        {controllerWith(cylinderLimits(false), false, 1200000000), false},
        {controllerWith(otherGeometries(true), false, 200000), false},
        {controllerWith(otherGeometries(false), false, 200000), false},
        {controllerWith(stacks(false, Footprint::Short, Footprint::Whole), false, 200000, 8), false},
        {controllerWith(stacks(false, Footprint::Short, Footprint::Short), false, 200000, 8), false},
        {controllerWith(stacks(true, Footprint::Short, Footprint::Whole), false, 200000, 10), false},
        {controllerWith(stacks(true, Footprint::Short, Footprint::Short), false, 200000, 10), false},
        {controllerWith(stacks(false, Footprint::Whole, Footprint::Whole), false, 200000, 8), false},
        {controllerWith(stacks(true, Footprint::Whole, Footprint::Whole), false, 200000, 10), false},
    };
    return all;
}

enum class Target { Controller, Array, LogicalDrive };

enum Kind : uint8_t {
    CreateArray,
    DeleteArray,
    CreateLogicalDrive,
    DeleteLogicalDrive,
    Extend,
    Migrate,
    MoveLogicalDrive,
    Expand,
    Shrink,
    Replace,
    Heal,
    Split,
    Join,
    Spares,
    Renumber,
    MoveArray,
    KindCount
};

struct OperationKind {
    Target target;
    Core::DeviceOperation *(*make)();
};

template <class Operation>
Core::DeviceOperation *make()
{
    return new Operation();
}

const OperationKind kKinds[KindCount] = {
    {Target::Controller, make<Operations::WriteCreateArray>},
    {Target::Array, make<Operations::WriteDeleteArray>},
    {Target::Array, make<Operations::WriteCreateLogicalDrive>},
    {Target::LogicalDrive, make<Operations::WriteDeleteLogicalDrive>},
    {Target::LogicalDrive, make<Operations::WriteExtendLogicalDrive>},
    {Target::LogicalDrive, make<Operations::WriteMigrateLogicalDrive>},
    {Target::LogicalDrive, make<Operations::WriteMoveLogicalDrive>},
    {Target::Array, make<Operations::WriteExpandArray>},
    {Target::Array, make<Operations::WriteShrinkArray>},
    {Target::Array, make<Operations::WriteReplaceArray>},
    {Target::Array, make<Operations::WriteHealArray>},
    {Target::Array, make<Operations::WriteSplitArray>},
    {Target::Array, make<Operations::WriteJoinArray>},
    {Target::Array, make<Operations::WriteManageSpareDrive>},
    {Target::LogicalDrive, make<Operations::WriteRenumberLogicalDrive>},
    {Target::Array, make<Operations::WriteMoveArray>},
};

// The argument names the operations read (each text equals its name).
const char *const kNames[] = {
    "ATTR_NAME_UNIQUE_ID",          "ATTR_NAME_RAID",
    "ATTR_NAME_STRIPE_SIZE",        "ATTR_NAME_SECTORS",
    "ATTR_NAME_USEABLE_BLOCKS",     "ATTR_NAME_USEABLE_BLOCKS_MODIFIER",
    "ATTR_NAME_VOLUMES_TO_CREATE",  "ATTR_NAME_PARITY_GROUP_COUNT",
    "ATTR_NAME_PARITY_SHIFT",       "ATTR_NAME_PARITY_DISTRIBUTION",
    "ATTR_NAME_ARRAY_ACCELERATOR",  "ATTR_NAME_MOVE_TYPE",
    "ATTR_NAME_REPLACE_TYPE",       "ATTR_NAME_EXPAND_TYPE",
    "ATTR_NAME_SHRINK_TYPE",        "ATTR_NAME_ASSIGN_SPARE",
    "ATTR_NAME_DRIVE_NUMBER",       "ATTR_NAME_EXPOSE_JOIN_VOLUME",
    "ATTR_NAME_HIDE_BACKUP_VOLUME", "ATTR_NAME_INTERFACE",
};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

// Sizes on the cylinder boundaries and limits at 32 and 63 sectors, for requests near them.
const uint64_t kBoundaries[] = {8160, 16065, 16320, 24480, 32130, 48195, 534765600, 1052819775};
constexpr std::size_t kBoundaryCount = sizeof kBoundaries / sizeof kBoundaries[0];

const char *const kTexts[] = {
    "0",  "1",  "-1", "abc", "4294967295",        "18446744073709551615", "256",
    "63", "32", "2",  "",    "ATTR_VALUE_RAID_0", "ATTR_VALUE_RAID_1",    "ATTR_VALUE_RAID_5"};
constexpr std::size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

constexpr std::size_t kHead = 3;     // kind, target, argument count
constexpr std::size_t kArgument = 4; // name, kind of value, two value bytes
constexpr std::size_t kMostOperations = 8;
// The longest input the target reads: the fleet byte and eight operations of five arguments. Its
// runs take it as their length limit (ConfigurationFuzz.options), so inputs grow to eight.
constexpr std::size_t kLongestInput = 1 + kMostOperations * (kHead + 5 * kArgument);
static_assert(kLongestInput == 185, "ConfigurationFuzz.options gives the runs this -max_len");

void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "configuration invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::string text(const Core::DevicePtr &device, const char *name)
{
    return device->HasAttribute(name) ? device->GetAttribute(name).c_str() : "";
}

uint64_t number(const Core::DevicePtr &device, const char *name)
{
    return std::strtoull(text(device, name).c_str(), nullptr, 10);
}

Core::DevicePtr root()
{
    return Core::DeviceFactory().GetRoot();
}

// The devices of the type in the tree, in ascending unique id.
std::vector<Core::DevicePtr> devicesOf(const char *type)
{
    Core::DeviceFinder finder(root());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    std::vector<Core::DevicePtr> devices(found.begin(), found.end());
    std::sort(devices.begin(), devices.end(), [](const Core::DevicePtr &a, const Core::DevicePtr &b) {
        return text(a, ATTR_NAME_UNIQUE_ID) < text(b, ATTR_NAME_UNIQUE_ID);
    });
    return devices;
}

std::string bits(const PhysicalDriveMap &map)
{
    std::string set;
    for (uint32_t n = 0; n < map.BitCount(); ++n)
        if (map.IsSet(n))
            set += std::to_string(n) + ",";
    return set;
}

// What the tree says of the configuration, line by line.
std::vector<std::string> treeLines()
{
    std::vector<std::string> lines;
    for (const Core::DevicePtr &device : devicesOf(ATTR_VALUE_TYPE_ARRAY)) {
        auto &array = dynamic_cast<Schema::Array &>(*device);
        lines.push_back("array " + text(device, ATTR_NAME_UNIQUE_ID) + (array.IsPending() ? " pending" : "") +
                        " data " + bits(array.GetDataDrives()) + " spares " + bits(array.GetSpareDrives()));
    }
    for (const Core::DevicePtr &drive : devicesOf(ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        lines.push_back("logical " + text(drive, ATTR_NAME_UNIQUE_ID) + " " + text(drive, "ATTR_NAME_USEABLE_BLOCKS") +
                        " at " + text(drive, "ATTR_NAME_DATA_OFFSET") + " " + text(drive, "ATTR_NAME_RAID"));
    for (const Core::DevicePtr &drive : devicesOf(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        lines.push_back("physical " + text(drive, ATTR_NAME_UNIQUE_ID) + " " + text(drive, ATTR_NAME_DRIVE_TYPE));
    return lines;
}

// The tree lines without pending arrays and without the drive types that such an array may
// have taken.
std::vector<std::string> settled(const std::vector<std::string> &tree)
{
    std::vector<std::string> lines;
    for (const std::string &line : tree)
        if (line.find(" pending") == std::string::npos && line.rfind("physical ", 0) != 0)
            lines.push_back(line);
    return lines;
}

struct LogicalDrive {
    std::string array;
    std::string drives;
    uint64_t useable = 0;
    uint64_t offset = 0;
    uint64_t blocksPerDrive = 0;
};

// The logical drives as discovery reads them from the controller, by drive number.
std::map<std::string, LogicalDrive> layout()
{
    std::map<std::string, LogicalDrive> drives;
    for (const Core::DevicePtr &drive : devicesOf(ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        const Core::DevicePtr parent = drive->GetParent();
        auto *array = dynamic_cast<Schema::Array *>(parent.get());
        drives[text(drive, ATTR_NAME_DRIVE_NUMBER)] = {
            array != nullptr ? text(parent, ATTR_NAME_UNIQUE_ID) : "",
            array != nullptr ? bits(array->GetDataDrives()) : "", number(drive, "ATTR_NAME_USEABLE_BLOCKS"),
            number(drive, "ATTR_NAME_DATA_OFFSET"), number(drive, "ATTR_NAME_BLOCKS_PER_DRIVE")};
    }
    return drives;
}

std::string describe(const std::map<std::string, LogicalDrive> &drives)
{
    std::string lines;
    for (const auto &[number, drive] : drives)
        lines += "  " + number + ": array " + drive.array + " drives " + drive.drives + " blocks " +
                 std::to_string(drive.useable) + " at " + std::to_string(drive.offset) + " +" +
                 std::to_string(drive.blocksPerDrive) + "\n";
    return lines;
}

std::string describe(const std::vector<std::string> &lines)
{
    std::string all;
    for (const std::string &line : lines)
        all += "  " + line + "\n";
    return all;
}

void checkNoOverlap(const std::map<std::string, LogicalDrive> &drives)
{
    for (auto a = drives.begin(); a != drives.end(); ++a) {
        for (auto b = std::next(a); b != drives.end(); ++b) {
            const LogicalDrive &x = a->second;
            const LogicalDrive &y = b->second;
            if (x.array != y.array) {
                if (x.drives == y.drives && !x.drives.empty())
                    fail("two arrays hold the same drives", describe(drives));
                continue;
            }
            if (x.offset < y.offset + y.blocksPerDrive && y.offset < x.offset + x.blocksPerDrive)
                fail("two logical drives share blocks", describe(drives));
        }
    }
}

bool movesDrives(Kind kind)
{
    return kind == MoveLogicalDrive || kind == Expand || kind == Shrink || kind == Replace || kind == Heal ||
           kind == Split || kind == Join || kind == MoveArray;
}

void checkKept(Kind kind, const std::string &target, const std::map<std::string, LogicalDrive> &before,
               const std::map<std::string, LogicalDrive> &after)
{
    if (kind == Renumber)
        return; // numbers change hands: the blocks are compared by the layout checks only
    for (const auto &[number, drive] : before) {
        const auto found = after.find(number);
        if (found == after.end()) {
            const bool deleted = (kind == DeleteLogicalDrive && number == target) ||
                                 (kind == DeleteArray && drive.array == target) || kind == Join;
            if (!deleted)
                fail("a logical drive disappeared",
                     "drive " + number + "\nbefore\n" + describe(before) + "after\n" + describe(after));
            continue;
        }
        const bool extended = kind == Extend && number == target;
        if (extended ? found->second.useable < drive.useable : found->second.useable != drive.useable)
            fail(extended ? "an extended logical drive lost blocks" : "a logical drive changed its size",
                 "drive " + number + "\nbefore\n" + describe(before) + "after\n" + describe(after));
        if (!movesDrives(kind) && found->second.drives != drive.drives)
            fail("a logical drive changed its drives",
                 "drive " + number + "\nbefore\n" + describe(before) + "after\n" + describe(after));
    }
}

// Whether the request log holds a request that could change the controller's configuration.
bool somethingWritten()
{
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function != OstrelSim::Function::ControlObject || entry.direction == OSTREL_DIRECTION_IN)
            continue;
        if (entry.code == OSTREL_CONTROL_BMIC && (entry.opcode == 0x98 || entry.opcode == 0x99))
            continue; // pausing and resuming background activity changes no configuration
        if (entry.code == OSTREL_CONTROL_SCSI && entry.opcode == 0x02)
            continue; // nor does the controller's bus rescan
        return true;
    }
    return false;
}

class Input {
public:
    Input(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool has(std::size_t bytes) const { return size_ >= bytes; }
    uint8_t next()
    {
        const uint8_t byte = data_[0];
        ++data_;
        --size_;
        return byte;
    }

private:
    const uint8_t *data_;
    std::size_t size_;
};

// The values that the description offers for the argument, depth first.
void offeredValues(const Core::CapabilityPtr &node, const char *name, std::vector<std::string> &values)
{
    for (auto child = node->BeginChildren(); child != node->EndChildren(); ++child) {
        if ((*child)->HasAttribute(name) && !(*child)->HasAttribute(ATTR_NAME_ATTRIBUTE_NAME))
            values.push_back((*child)->GetAttribute(name).c_str());
        offeredValues(*child, name, values);
    }
}

std::string idOf(const char *type, uint8_t index)
{
    const std::vector<Core::DevicePtr> devices = devicesOf(type);
    return devices.empty() ? "none" : text(devices[index % devices.size()], ATTR_NAME_UNIQUE_ID);
}

// A size near the target's own or a boundary: the high bit of `a` scales the signed offset `b`
// to reach the next cylinder of either geometry.
std::string sizeNear(const Core::DevicePtr &target, uint8_t a, uint8_t b)
{
    const uint64_t base =
        (a & 1) == 0 ? number(target, "ATTR_NAME_USEABLE_BLOCKS") : kBoundaries[(a >> 1 & 0x3F) % kBoundaryCount];
    const int64_t offset = int64_t{static_cast<int8_t>(b)} * ((a & 0x80) != 0 ? 128 : 1);
    return std::to_string(offset < 0 && base < static_cast<uint64_t>(-offset) ? 0 : base + offset);
}

std::string valueOf(Core::DeviceOperation &operation, const Core::DevicePtr &target, const char *name, uint8_t kind,
                    uint8_t a, uint8_t b)
{
    switch (kind % 7) {
    case 0:
        return idOf(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, a);
    case 1:
        return idOf(ATTR_VALUE_TYPE_ARRAY, a);
    case 2:
        return idOf(ATTR_VALUE_TYPE_LOGICAL_DRIVE, a);
    case 3:
        return std::to_string((uint32_t{a} << 8 | b) * 255u);
    case 4: {
        std::vector<std::string> values;
        offeredValues(operation.GetCapability(target), name, values);
        return values.empty() ? kTexts[a % kTextCount] : values[(uint32_t{a} << 8 | b) % values.size()];
    }
    case 6:
        return sizeNear(target, a, b);
    default:
        return kTexts[a % kTextCount];
    }
}

Core::DevicePtr targetOf(Target target, uint8_t index)
{
    const char *type = target == Target::Controller ? ATTR_VALUE_TYPE_ARRAY_CONTROLLER
                       : target == Target::Array    ? ATTR_VALUE_TYPE_ARRAY
                                                    : ATTR_VALUE_TYPE_LOGICAL_DRIVE;
    const std::vector<Core::DevicePtr> devices = devicesOf(type);
    return devices.empty() ? Core::DevicePtr() : devices[index % devices.size()];
}

bool nWayReported = false;

void reenumerate()
{
    root()->Reenumerate(Core::Device::ReenumeratePredicate());
    // The controller is ready for transformations, and reports n-way mirroring or not, as the
    // tests of each operation set it.
    for (const Core::DevicePtr &controller : devicesOf(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
        controller->SetAttribute(Core::Attribute("ATTR_NAME_TRANSFORMATION_CACHE_SIZE", "8192"));
        controller->SetAttribute(Core::Attribute("ATTR_NAME_CACHE_STATUS", "ATTR_VALUE_CACHE_STATUS_OK"));
        controller->SetPrivateAttribute(Core::PrivateAttribute(
            "ATTR_NAME_NWAY_MIRRORING_SUPPORTED",
            Common::Any(Common::string(nWayReported ? "ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_TRUE"
                                                    : "ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_FALSE"))));
    }
}

// The size an extend asks for, when its argument is a whole number.
std::optional<uint64_t> requestedSize(const Core::DeviceOperation &operation)
{
    if (!operation.HasArgument("ATTR_NAME_USEABLE_BLOCKS"))
        return std::nullopt;
    const std::string size = operation.GetArgument("ATTR_NAME_USEABLE_BLOCKS").c_str();
    if (size.empty() || size.size() > 19 || size.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(size);
}

void performOne(Input &input)
{
    const auto kind = static_cast<Kind>(input.next() % KindCount);
    const OperationKind &row = kKinds[kind];
    const Core::DevicePtr target = targetOf(row.target, input.next());
    const std::size_t arguments = input.next() % 6;
    if (target.get() == nullptr)
        return;
    const Core::DeviceOperationPtr operation(row.make());
    for (std::size_t n = 0; n < arguments && input.has(kArgument); ++n) {
        const char *name = kNames[input.next() % kNameCount];
        const uint8_t valueKind = input.next();
        const uint8_t a = input.next();
        const uint8_t b = input.next();
        const std::string value = valueOf(*operation, target, name, valueKind, a, b);
        operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value.c_str()));
    }
    const std::string targetId =
        row.target == Target::LogicalDrive ? text(target, ATTR_NAME_DRIVE_NUMBER) : text(target, ATTR_NAME_UNIQUE_ID);
    const std::vector<std::string> treeBefore = treeLines();
    const std::map<std::string, LogicalDrive> before = layout();
    // Read before the operation runs: performing it empties its arguments.
    const std::optional<uint64_t> requested = kind == Extend ? requestedSize(*operation) : std::nullopt;
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result = target->Perform(operation);
    if (Operations::VirtualArray::CachedPlanCount() != 0)
        fail("a plan outlived its operation", operation->GetName().c_str());
    const bool written = somethingWritten();
    const bool refused = !result.IsSuccess() && !written;
    if (refused) {
        const bool newArrayAllowed = kind == MoveLogicalDrive || kind == Replace;
        const std::vector<std::string> now = newArrayAllowed ? settled(treeLines()) : treeLines();
        const std::vector<std::string> was = newArrayAllowed ? settled(treeBefore) : treeBefore;
        if (now != was)
            fail("a refused request changed the tree",
                 std::string(operation->GetName().c_str()) + "\nbefore\n" + describe(was) + "after\n" + describe(now));
    }
    reenumerate();
    const std::map<std::string, LogicalDrive> after = layout();
    if (refused && describe(after) != describe(before))
        fail("a refused request changed the controller's configuration",
             std::string(operation->GetName().c_str()) + "\nbefore\n" + describe(before) + "after\n" + describe(after));
    checkKept(kind, targetId, before, after);
    checkNoOverlap(after);
    if (!result.IsSuccess() && written)
        fail("an operation that failed had sent a configuration write",
             std::string(operation->GetName().c_str()) + "\nbefore\n" + describe(before) + "after\n" +
                 describe(after));
    if (result.IsSuccess() && requested && *requested > before.at(targetId).useable &&
        after.at(targetId).useable <= before.at(targetId).useable)
        fail("an extend that answered success did not grow the drive",
             "drive " + targetId + " asked " + std::to_string(*requested) + "\nbefore\n" + describe(before) +
                 "after\n" + describe(after));
}

// The fleet descriptions in files of the process's own, removed at exit.
class FleetFiles {
public:
    FleetFiles()
    {
        for (std::size_t n = 0; n < fleets().size(); ++n) {
            paths_.push_back(std::filesystem::temp_directory_path() /
                             ("ConfigurationFuzz-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".json"));
            std::ofstream(paths_.back()) << fleets()[n].description;
        }
    }
    ~FleetFiles()
    {
        std::error_code ignored;
        for (const std::filesystem::path &path : paths_)
            std::filesystem::remove(path, ignored);
    }
    FleetFiles(const FleetFiles &) = delete;
    FleetFiles &operator=(const FleetFiles &) = delete;
    std::string path(std::size_t fleet) const { return paths_[fleet].string(); }

private:
    std::vector<std::filesystem::path> paths_;
};

// What the fleet's description holds: its logical drives, and its arrays as the distinct sets of
// drives they lie on.
std::pair<std::size_t, std::size_t> arraysAndLogicalDrives(const Fleet &fleet)
{
    const nlohmann::json description = nlohmann::json::parse(fleet.description);
    std::set<std::string> arrays;
    std::size_t logicalDrives = 0;
    for (const nlohmann::json &controller : description.at("controllers"))
        for (const nlohmann::json &drive : controller.value("logicalDrives", nlohmann::json::array())) {
            arrays.insert(drive.at("drives").dump());
            ++logicalDrives;
        }
    return {arrays.size(), logicalDrives};
}

// The tree must show the fleet the input chose: a target that fuzzed an empty controller would
// pass everything and test nothing.
void checkShows(std::size_t fleet)
{
    const auto [arrays, logicalDrives] = arraysAndLogicalDrives(fleets()[fleet]);
    const std::size_t shownArrays = devicesOf(ATTR_VALUE_TYPE_ARRAY).size();
    const std::size_t shownDrives = devicesOf(ATTR_VALUE_TYPE_LOGICAL_DRIVE).size();
    if (shownArrays != arrays || shownDrives != logicalDrives)
        fail("the tree does not show the fleet it loaded",
             "fleet " + std::to_string(fleet) + ": " + std::to_string(arrays) + " arrays and " +
                 std::to_string(logicalDrives) + " logical drives, the tree " + std::to_string(shownArrays) +
                 " and " + std::to_string(shownDrives) + "\n" + describe(treeLines()));
}

void load(const std::string &path)
{
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path);
    if (!loaded.ok)
        fail("a fleet was refused", loaded.message);
}

// Every fleet's controller has the same identity, so the tree would match the new controller to
// the one it holds: the empty machine drops the old handles first.
void loadFleet(std::size_t fleet)
{
    static const bool broughtUp = (bringUpWholeLibrary(), true);
    (void)broughtUp;
    static const FleetFiles files;
    OstrelSim::reset();
    fuzzsupport::discoverEmptyMachine();
    load(files.path(fleet));
    nWayReported = fleets()[fleet].nWay;
    reenumerate();
    checkShows(fleet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    Input input(data, size);
    if (!input.has(1))
        return 0;
    loadFleet(input.next() % fleets().size());
    for (std::size_t n = 0; n < kMostOperations && input.has(kHead); ++n)
        performOne(input);
    return 0;
}
