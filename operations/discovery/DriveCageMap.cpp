/*
 * Works out which drive numbers lie in cages by asking the controller about box positions and
 * setting bits in a map. A visited cage needs no probing; a controller is probed by one of two
 * loops, picked by its addressing flag. Both loops fill the caller's map and return whether the
 * picture is complete, and an incomplete map is thrown away.
 */
#include "operations/discovery/DriveCageMap.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/discovery/EmptyBoxPosition.h"

#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "foundation/TextUtilities.h"
#include "schema/DriveCage.h"

namespace Operations {

namespace {

using BusParametersCommand = SenseControllerCommand<SenseBusParametersTrait>;

constexpr uint8_t kEnclosureAddressing = 0x20;
constexpr unsigned kLastBoxIndex = 254;
constexpr unsigned kDrivesPerCage = 16;

bool isMakersCage(const _SENSE_BUS_PARAMETERS &reply)
{
    const _BOX_INQUIRY_DATA &inquiry = reply.boxInquiryData;
    const Common::string vendor = Common::fromFixedField(inquiry.sVendorID, sizeof inquiry.sVendorID);
    const Common::string product = Common::fromFixedField(inquiry.sProductID, sizeof inquiry.sProductID);
    // The texts are padded with spaces to eight characters: the vendor must match in full, padding
    // included, while the product need only begin with its text.
    return reply.bInquiryValid != 0 && (vendor == "VELMOR  " || vendor == "QUARN   ") &&
           product.substr(0, 8) == "KERRIN  ";
}

void setCage(PhysicalDriveMap &map, unsigned first)
{
    for (unsigned bit = first; bit < first + kDrivesPerCage; ++bit)
        map.SetBit(bit, true);
}

// False when fewer boxes answered than the controller counts: a box that could not be read, whose
// drives would otherwise read as the controller's own.
bool addEnclosureBoxes(PhysicalDriveMap &map, BMICDevice &facet, const _IDENTIFY_CONTROLLER &identify)
{
    unsigned taken = 0;
    unsigned answered = 0;
    // Boxes that answer but are no cages do not count as taken, so probing goes on past them. With
    // a count of 2, a bayless foreign box at 0 and cages at 1 and 3, the loop ends after index 3
    // with three answers.
    for (unsigned box = 0; box <= kLastBoxIndex && taken < identify.bEnclosureCount; ++box) {
        BusParametersCommand sense(box, 0);
        if (!sense.execute(facet))
            continue;
        ++answered;
        if (!isMakersCage(*sense.payload()) && sense.payload()->bBayCount == 0)
            continue;
        map |= BusMap(facet, sense.payload());
        ++taken;
    }
    // Compares answers, not cages taken, so boxes that are no cages do not make the map unknown. A
    // count of 0 probes nothing and is complete.
    return answered >= identify.bEnclosureCount;
}

// False when a position failed otherwise than as empty: a cage may sit there.
bool addParallelBoxes(PhysicalDriveMap &map, BMICDevice &facet, const _IDENTIFY_CONTROLLER &identify)
{
    const unsigned boxesPerBus = identify.bDrivesPerBus / 16u;
    bool known = true;
    for (unsigned box = 0; box < 2; ++box) {
        for (unsigned bus = 0; bus < identify.bProtocolChipCount; ++bus) {
            // The box goes in the high byte and the bus in the low one: box 1 on bus 2 asks for
            // 0x102.
            BusParametersCommand sense(box << 8 | bus, 0);
            if (!sense.execute(facet)) {
                known = known && IsEmptyBoxPosition(sense);
                continue;
            }
            // With 32 drives per bus there are 2 boxes per bus, so box 1 on bus 1 starts at (1 * 2
            // + 1) * 16 = 48 and covers 48 to 63.
            if (isMakersCage(*sense.payload()))
                setCage(map, (bus * boxesPerBus + box) * kDrivesPerCage);
        }
    }
    return known;
}

} // namespace

bool AddressesByEnclosure(const _IDENTIFY_CONTROLLER &identify)
{
    return (identify.bMoreControllerFlags & kEnclosureAddressing) != 0;
}

std::optional<PhysicalDriveMap> BuildDriveCageMap(Core::Device &visited, BMICDevice &facet,
                                                  const _IDENTIFY_CONTROLLER &identify)
{
    PhysicalDriveMap map(facet);
    if (auto *cage = dynamic_cast<Schema::DriveCage *>(&visited)) {
        const unsigned boxesPerBus = identify.bDrivesPerBus >> 4;
        // Without a drives-per-bus figure the port and box cannot be turned into a first number,
        // so the cage's stored map is used.
        if (identify.bDrivesPerBus == 0)
            return PhysicalDriveMap(cage->GetDriveMap());
        setCage(map, (cage->GetPortNumber() * boxesPerBus + cage->GetBoxNumber()) * kDrivesPerCage);
        return map;
    }
    const bool known =
        AddressesByEnclosure(identify) ? addEnclosureBoxes(map, facet, identify) : addParallelBoxes(map, facet, identify);
    // An empty optional differs from an empty map, which says that no drive lies in a cage.
    if (!known)
        return std::nullopt;
    return map;
}

} // namespace Operations
