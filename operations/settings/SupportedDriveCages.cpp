/*
 * Sorts the drive cages below a storage system into groups by product id and accepts only two
 * layouts: one single cage, or one upper and one lower half. The tests on counts come first, and
 * the enclosure is asked for its revision only once they pass. For a pair of halves, the place of
 * both cages in the device tree counts as well.
 */
#include "operations/settings/SupportedDriveCages.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"
#include "transport/ConcreteC5PassThroughDevice.h"
#include "transport/ReadAutoRevNumber.h"

#include <array>
#include <iterator>

namespace Operations {
namespace {

// The values index the array from groupedCages, and hasSupportedDriveCages unpacks it in the same
// order, so a change here must be carried to both.
enum class CageGroup { single, upperHalf, lowerHalf };

struct CageRow {
    const char *productId;
    CageGroup group;
};

// Each id is 16 characters long, the width of the SCSI inquiry product field, so the spaces inside
// and at the end belong to it.
const CageRow cageRows[] = {
    {"KERRIN   5MWW   ", CageGroup::single},    {"KERRIN   5M8W DT", CageGroup::upperHalf},
    {"KERRIN   5M8W*DT", CageGroup::upperHalf}, {"KERRIN   5M8W DB", CageGroup::lowerHalf},
    {"KERRIN   5M8W*DB", CageGroup::lowerHalf},
};

constexpr unsigned char kLowestRevision = 2;

// The cages of each group, depth first.
std::array<Core::DeviceList, 3> groupedCages(const Core::DevicePtr &storageSystem)
{
    std::array<Core::DeviceList, 3> groups;
    Core::DeviceList cages;
    Core::DeviceFinder finder(storageSystem);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_DRIVE_CAGE));
    finder.FindAll(cages, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &cage : cages) {
        for (const CageRow &row : cageRows) {
            // A cage whose id matches no row joins no group and so does not count against the
            // layout.
            if (cage->HasAttributeValue(ATTR_NAME_PRODUCT_ID, row.productId))
                groups[static_cast<std::size_t>(row.group)].push_back(cage);
        }
    }
    return groups;
}

bool reportsRevision(Core::Device &enclosure, const Core::DevicePtr &storageSystem)
{
    auto *box = dynamic_cast<Schema::StorageEnclosure *>(&enclosure);
    auto *system = dynamic_cast<Schema::StorageSystem *>(storageSystem.get());
    // The enclosure supplies the flag and the storage system the handle for the pass-through; if
    // either is of another type, no command can be built and the answer is false.
    if (box == nullptr || system == nullptr)
        return false;
    ConcreteC5PassThroughDevice passThrough(system->ConcreteSCSIDevice::getHandle(), box->GetFlag());
    unsigned char revision = 0;
    ReadAutoRevNumber command(revision);
    // The revision is compared only after the command succeeded.
    return command.execute(passThrough) && revision >= kLowestRevision;
}

Core::DevicePtr enclosureAtOrAbove(const Core::DevicePtr &device)
{
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_ENCLOSURE));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
}

std::size_t countOf(const Core::DeviceList &cages)
{
    return static_cast<std::size_t>(std::distance(cages.begin(), cages.end()));
}

} // namespace

bool hasSupportedDriveCages(Core::Device &enclosure, const Core::DevicePtr &storageSystem)
{
    const auto [single, upper, lower] = groupedCages(storageSystem);
    // With a single cage, its place relative to the enclosure is not compared.
    if (countOf(single) == 1 && upper.empty() && lower.empty())
        return reportsRevision(enclosure, storageSystem);
    // This refuses a single cage beside a half, two upper halves, a half without its partner, and
    // no known cage.
    if (!single.empty() || countOf(upper) != 1 || countOf(lower) != 1)
        return false;
    const Core::DevicePtr upperCage = *upper.begin();
    const Core::DevicePtr lowerCage = *lower.begin();
    // The position is tested first, so an enclosure that does not hold the upper half is never
    // sent the command.
    if (enclosureAtOrAbove(upperCage).get() != &enclosure || !reportsRevision(enclosure, storageSystem))
        return false;
    // A lower half directly under this enclosure must share its parent with the upper one. Both
    // directly here gives true; the lower here and the upper one level deeper gives false; a lower
    // half with another parent gives true.
    return lowerCage->GetParent().get() != &enclosure || lowerCage->GetParent().get() == upperCage->GetParent().get();
}

} // namespace Operations
