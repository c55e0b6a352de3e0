/*
 * Changes the redundancy state that a controller keeps in its model. One handler replaces the slot
 * flags and both ownership lists from the data received, the other clears the bit for a working
 * pair. Both end by marking the state as changed, and the first refuses short data before it
 * touches anything.
 */
#include "platform/ostrel/RedundancyCommands.h"

#include "commands/payloads/RedundantControllerParameters.h"
#include "platform/ostrel/PayloadFields.h"

#include <cstddef>
#include <span>
#include <vector>

namespace OstrelSim {
namespace {

constexpr uint8_t kSetRedundantParameters = 0x81;
constexpr uint8_t kDisableOtherController = 0x89;
constexpr uint8_t kPairWorks = 0x02; // of the controller status

// The reverse of setMapBits, with numbers in ascending order: the bytes 0x05 0x80 give 0, 2 and
// 15. An empty map gives an empty list.
std::vector<uint16_t> numbersOf(std::span<const uint8_t> map)
{
    std::vector<uint16_t> numbers;
    for (std::size_t bit = 0; bit < 8 * map.size(); ++bit) {
        if ((map[bit / 8] & (1u << (bit % 8))) != 0)
            numbers.push_back(static_cast<uint16_t>(bit));
    }
    return numbers;
}

// An ownership map that a 0x81 carries: on a controller of more than 32 logical drives the
// extended map at the offset its field names, when the data holds it; else the 32-bit map.
std::vector<uint16_t> ownershipOf(std::span<const uint8_t> data, const ControllerModel &model, std::size_t legacyAt,
                                  std::size_t offsetFieldAt)
{
    if (model.large()) {
        // The offset is little-endian and counts from the start of the data, so the bytes 0x00
        // 0x02 mean 512.
        const std::size_t offset = data[offsetFieldAt] | data[offsetFieldAt + 1] << 8;
        const std::size_t bytes = PayloadFields::extendedMapBytes(model.maxLogicalDrives);
        // Zero means that no extended map was sent. For 64 drives the map takes 8 bytes, so one at
        // offset 512 needs at least 520 bytes of data.
        if (offset != 0 && offset + bytes <= data.size())
            return numbersOf(data.subspan(offset, bytes));
    }
    return numbersOf(data.subspan(legacyAt, 4));
}

void setRedundantParameters(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    // This one test covers the fixed offsets read below and in ownershipOf. Longer data is
    // accepted because extended maps may follow the record.
    if (data.size() < sizeof(_REDUNDANT_CONTROLLER_PARAMETERS)) {
        exchange.refuseField();
        return;
    }
    Redundancy &redundancy = exchange.device().controller->redundancy;
    constexpr std::size_t more = offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wMoreSlotControlFlags);
    redundancy.slotFlags = data[offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bSlotControlFlags)];
    redundancy.moreSlotFlags = static_cast<uint16_t>(data[more] | data[more + 1] << 8);
    const ControllerModel &model = *exchange.device().controller;
    // The list is replaced, not merged, so a map without bits leaves no drive owned.
    redundancy.lunOwnership =
        ownershipOf(data, model, offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwCurrentLunOwnership),
                    offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wOffsetToExtendedCurrentLunOwnership));
    redundancy.preferredOwnership =
        ownershipOf(data, model, offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwPreferedLunOwnership),
                    offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wOffsetToExtendedPreferedLunOwnership));
    redundancy.changed = true;
}

void disableOtherController(Exchange &exchange)
{
    Redundancy &redundancy = exchange.device().controller->redundancy;
    // Only this bit goes: status 0x03 becomes 0x01, and repeating the command alters nothing more.
    redundancy.status = static_cast<uint8_t>(redundancy.status & ~kPairWorks);
    redundancy.changed = true;
}

} // namespace

void addRedundancyCommands(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSetRedundantParameters, setRedundantParameters);
        table.add(kind, RequestFamily::Bmic, kDisableOtherController, disableOtherController);
    }
}

} // namespace OstrelSim
