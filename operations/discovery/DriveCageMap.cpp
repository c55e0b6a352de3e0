#include "operations/discovery/DriveCageMap.h"

#include "operations/common/DriveVocabulary.h"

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
    return reply.bInquiryValid != 0 && (vendor == "VELMOR  " || vendor == "QUARN   ") &&
           product.substr(0, 8) == "KERRIN  ";
}

void setCage(PhysicalDriveMap &map, unsigned first)
{
    for (unsigned bit = first; bit < first + kDrivesPerCage; ++bit)
        map.SetBit(bit, true);
}

void addEnclosureBoxes(PhysicalDriveMap &map, BMICDevice &facet, const _IDENTIFY_CONTROLLER &identify)
{
    unsigned taken = 0;
    for (unsigned box = 0; box <= kLastBoxIndex && taken < identify.bEnclosureCount; ++box) {
        BusParametersCommand sense(box, 0);
        if (!sense.execute(facet))
            continue;
        if (!isMakersCage(*sense.payload()) && sense.payload()->bBayCount == 0)
            continue;
        map |= BusMap(facet, sense.payload());
        ++taken;
    }
}

void addParallelBoxes(PhysicalDriveMap &map, BMICDevice &facet, const _IDENTIFY_CONTROLLER &identify)
{
    const unsigned boxesPerBus = identify.bDrivesPerBus / 16u;
    for (unsigned box = 0; box < 2; ++box) {
        for (unsigned bus = 0; bus < identify.bProtocolChipCount; ++bus) {
            BusParametersCommand sense(box << 8 | bus, 0);
            if (sense.execute(facet) && isMakersCage(*sense.payload()))
                setCage(map, (bus * boxesPerBus + box) * kDrivesPerCage);
        }
    }
}

} // namespace

bool AddressesByEnclosure(const _IDENTIFY_CONTROLLER &identify)
{
    return (identify.bMoreControllerFlags & kEnclosureAddressing) != 0;
}

PhysicalDriveMap BuildDriveCageMap(Core::Device &visited, BMICDevice &facet, const _IDENTIFY_CONTROLLER &identify)
{
    PhysicalDriveMap map(facet);
    if (auto *cage = dynamic_cast<Schema::DriveCage *>(&visited)) {
        const unsigned boxesPerBus = identify.bDrivesPerBus >> 4;
        if (identify.bDrivesPerBus == 0)
            return PhysicalDriveMap(cage->GetDriveMap());
        setCage(map, (cage->GetPortNumber() * boxesPerBus + cage->GetBoxNumber()) * kDrivesPerCage);
        return map;
    }
    if (AddressesByEnclosure(identify))
        addEnclosureBoxes(map, facet, identify);
    else
        addParallelBoxes(map, facet, identify);
    return map;
}

} // namespace Operations
