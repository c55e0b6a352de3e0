/*
 * Works out which physical drives mirror each other and checks a user's choice of drives against
 * that. Read takes the array's data drives and logical drives, picks readPairs or readSets by the
 * first logical drive's level, and both read the controller's table through readEntries. The first
 * logical drive sets the layout and later ones can only confirm or refute it. Allows then works on
 * the stored unique ids alone and sends no command.
 */
#include "operations/configuration/MirrorLayout.h"

#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/MirrorArrayChecks.h"

#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

namespace Operations {
namespace {

constexpr std::size_t kEntries = 256;
constexpr uint16_t kGroups = 96;
constexpr std::size_t kSetSize = 3;

// The reply's entry of each physical drive, as many as the reply holds.
using Entries = std::vector<uint16_t>;

// Empty when the device is no LogicalDrive or the command fails; both callers turn that into a
// layout that does not match.
std::optional<Entries> readEntries(const Core::DevicePtr &device)
{
    auto *drive = dynamic_cast<Schema::LogicalDrive *>(device.get());
    if (drive == nullptr)
        return std::nullopt;
    SenseLogicalDriveCommand<MirrorDrivePairInfoTrait> pairs(drive->GetDriveNumber(), 0, 0);
    if (!pairs.execute(*drive))
        return std::nullopt;
    const auto *reply = reinterpret_cast<const unsigned char *>(pairs.payload().get());
    // Two bytes make an entry, so a 512-byte reply gives 256 entries; a shorter reply gives fewer,
    // and nothing is read past its end.
    const std::size_t count = std::min<std::size_t>(pairs.payload().length() / 2, kEntries);
    Entries entries(count);
    // The low byte comes first: 0x05 0x01 is entry 0x0105, or 261.
    for (std::size_t n = 0; n < count; ++n)
        entries[n] = static_cast<uint16_t>(reply[2 * n] | reply[2 * n + 1] << 8);
    return entries;
}

// A drive number beyond the reply has no entry, which must stay distinct from an entry of 0.
std::optional<uint16_t> entryOf(const Entries &entries, uint32_t drive)
{
    return drive < entries.size() ? std::optional<uint16_t>(entries[drive]) : std::nullopt;
}

// The unique id of the controller's physical drive of that number, or empty text.
Common::string driveId(const Core::DevicePtr &controller, uint32_t number)
{
    if (controller.get() == nullptr)
        return Common::string();
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(number)));
    const Core::DevicePtr drive = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    return drive.get() != nullptr ? drive->GetAttribute(ATTR_NAME_UNIQUE_ID) : Common::string();
}

// Returns BitCount() for an empty map, which is the value that ends the loop in readPairs.
uint32_t lowestSet(const DriveMap &map)
{
    uint32_t bit = 0;
    while (bit < map.BitCount() && !map.IsSet(bit))
        ++bit;
    return bit;
}

// Every logical drive must pair each data drive as the first one does; a drive the first one did
// not pair counts as paired with drive 0.
MirrorLayout readPairs(const PhysicalDriveMap &data, const Core::DeviceList &drives, const Core::DevicePtr &controller)
{
    MirrorLayout layout;
    std::map<uint32_t, uint16_t> partners;
    bool match = true;
    bool found = false;
    bool first = true;
    for (const Core::DevicePtr &drive : drives) {
        const std::optional<Entries> entries = readEntries(drive);
        // Overwriting the flag is sound because the loop breaks at the first mismatch, so an
        // earlier false is never lost.
        match = entries.has_value();
        // A fresh copy for each logical drive, as the loop uses the bits up.
        PhysicalDriveMap work(data);
        for (uint32_t bit = lowestSet(work); match && bit < work.BitCount(); bit = lowestSet(work)) {
            const std::optional<uint16_t> partner = entryOf(*entries, bit);
            if (!partner) {
                match = false;
                break;
            }
            // Both ends of the pair are cleared so that it is met once, from its lower number.
            // With drives 0 to 3 and entries 2, 3, 0, 1, the passes see bit 0 (clears 0 and 2) and
            // bit 1 (clears 1 and 3), giving two pairs.
            work.ClearBit(bit).ClearBit(*partner);
            if (!first) {
                const auto recorded = partners.find(bit);
                match = (recorded == partners.end() ? 0 : recorded->second) == *partner;
                continue;
            }
            partners[bit] = *partner;
            MirrorLayout::Choice pair{{driveId(controller, bit), driveId(controller, *partner)}, false};
            // A pair with a drive missing from the tree is not offered, but its partner stays
            // recorded for comparing later logical drives.
            if (pair.ids[0].empty() || pair.ids[1].empty())
                continue;
            found = true;
            layout.choices.push_back(std::move(pair));
        }
        first = false;
        if (!match)
            break;
    }
    layout.matches = found && match;
    return layout;
}

// The sets of the first logical drive by their number; every later one must put each data drive
// into the same set.
MirrorLayout readSets(const PhysicalDriveMap &data, const Core::DeviceList &drives, const Core::DevicePtr &controller)
{
    // Indexed by the set number in the entry: entries 0, 0, 0, 1, 1, 1 for drives 0 to 5 give set
    // 0 with drives 0, 1, 2 and set 1 with drives 3, 4, 5. Members are added in ascending drive
    // number.
    std::vector<std::vector<uint32_t>> sets(kGroups);
    bool match = true;
    bool found = false;
    bool first = true;
    for (const Core::DevicePtr &drive : drives) {
        const std::optional<Entries> entries = readEntries(drive);
        match = entries.has_value();
        for (uint32_t n = 0; match && n < data.BitCount(); ++n) {
            if (!data.IsSet(n))
                continue;
            found = true;
            const std::optional<uint16_t> set = entryOf(*entries, n);
            if (!set)
                match = false;
            else if (first && *set < kGroups)
                sets[*set].push_back(n);
            else if (!first)
                match = *set < kGroups && std::ranges::find(sets[*set], n) != sets[*set].end();
        }
        first = false;
        if (!match)
            break;
    }
    MirrorLayout layout;
    for (const std::vector<uint32_t> &set : sets) {
        if (set.empty())
            continue;
        // A set of other than three drives is no three-way mirror this split knows to divide.
        match = match && set.size() == kSetSize;
        MirrorLayout::Choice choice{{}, true};
        for (uint32_t member : set)
            choice.ids.push_back(driveId(controller, member));
        layout.choices.push_back(std::move(choice));
    }
    // Without the found flag, an array whose data map has no bit set would count as matching.
    layout.matches = found && match;
    return layout;
}

} // namespace

MirrorLayout MirrorLayout::Read(const Core::DevicePtr &array)
{
    // Default values mean no match, so each early return below is a refusal.
    MirrorLayout layout;
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    if (schemaArray == nullptr)
        return layout;
    const PhysicalDriveMap data(schemaArray->GetDataDrives());
    const Core::DeviceList drives = DevicesOfTypeBelow(array, ATTR_VALUE_TYPE_LOGICAL_DRIVE);
    if (data.BitCount() == 0 || drives.empty())
        return layout;
    const Core::DevicePtr controller = Schema::FindController(array);
    layout =
        IsThreeWayMirror(*drives.begin()) ? readSets(data, drives, controller) : readPairs(data, drives, controller);
    // Choices gathered before a mismatch turned up must not be offered.
    if (!layout.matches)
        layout.choices.clear();
    return layout;
}

// Counts the chosen ids in each choice and then compares the total with the number given. For
// pairs A/B and C/D, choosing A and C places 2 of 2 and is allowed; A, C and a foreign X places 2
// of 3 and is refused, and so is A, A, C.
bool MirrorLayout::Allows(const std::vector<Common::string> &chosen) const
{
    if (!matches)
        return false;
    std::size_t placed = 0;
    for (const Choice &choice : choices) {
        const auto taken = static_cast<std::size_t>(std::ranges::count_if(
            choice.ids, [&chosen](const Common::string &id) { return std::ranges::find(chosen, id) != chosen.end(); }));
        // At least one drive of a set has to stay behind, so a set of three gives up two at most.
        const std::size_t most = choice.multiple ? choice.ids.size() - 1 : 1;
        if (taken == 0 || taken > most)
            return false;
        placed += taken;
    }
    return placed == chosen.size();
}

} // namespace Operations
