/*
 * Answers the BMIC commands that change a controller's logical drives: their numbers, labels and
 * two of their state fields. Each responder finds its drive through the exchange's controller,
 * checks the request and the received data, and only then writes to the model; a request that does
 * not pass is refused as an invalid field and changes nothing. The same responders are registered
 * for array controllers and remote devices.
 */
#include "platform/ostrel/LogicalDriveCommands.h"

#include "platform/ostrel/ControllerModel.h"
#include "platform/ostrel/CreatedLogicalDrive.h"
#include "platform/ostrel/Device.h"
#include "platform/ostrel/LogicalDriveModel.h"

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace OstrelSim {
namespace {

constexpr uint8_t kBypassVolumeState = 0x52;
constexpr uint8_t kAcceptMediaExchange = 0xE0;
constexpr uint8_t kReorderLogicalDrives = 0x56;
constexpr uint8_t kLabelLogicalDrive = 0x57;
constexpr std::size_t kLabelOffset = 4;
constexpr std::size_t kLabelLength = 64;
constexpr std::size_t kLegacyEntries = 32;
constexpr std::size_t kExtendedOffsetField = 32;
constexpr std::size_t kExtendedCountField = 34;

// Reads a low-byte-first word; the caller makes sure that offset + 1 lies within the data.
uint16_t word(std::span<const uint8_t> data, std::size_t offset)
{
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

// The number each position of the list gives; nothing when the list does not lie in the data.
std::optional<std::vector<uint16_t>> unitNumbers(std::span<const uint8_t> data)
{
    // Both extended fields are read at fixed places up to byte 35, so 36 bytes are the least that
    // either form of the list needs.
    if (data.size() < kExtendedCountField + 2)
        return std::nullopt;
    const uint16_t extended = word(data, kExtendedOffsetField);
    std::vector<uint16_t> numbers;
    // With no extended offset, the first 32 bytes are the list, one byte for each position.
    if (extended == 0) {
        numbers.assign(data.begin(), data.begin() + kLegacyEntries);
        return numbers;
    }
    const std::size_t count = word(data, kExtendedCountField);
    // The offset counts from the start of the data and each entry takes two bytes: offset 36 with
    // 40 entries needs 116 bytes.
    if (extended + 2 * count > data.size())
        return std::nullopt;
    for (std::size_t position = 0; position < count; ++position)
        numbers.push_back(word(data, extended + 2 * position));
    return numbers;
}

void reorder(Exchange &exchange)
{
    ControllerModel &controller = *exchange.device().controller;
    const std::optional<std::vector<uint16_t>> numbers = unitNumbers(exchange.receivedData());
    if (!numbers) {
        exchange.refuseField();
        return;
    }
    // New numbers are collected first and applied after the whole list has passed, so a refusal
    // halfway leaves every drive as it was. It also allows swaps: a list starting 1, 0 exchanges
    // drives 0 and 1.
    std::map<Device *, uint16_t> renumbered;
    std::set<uint16_t> taken;
    for (Device *drive : controller.logicalDrives) {
        const uint16_t number = drive->logicalDrive->number;
        // A drive whose number lies past the end of the list keeps it, but that number still
        // counts as taken for the others.
        const uint16_t next = number < numbers->size() ? (*numbers)[number] : number;
        if (next >= controller.maxLogicalDrives || next > kLargestRecordedLogicalDriveNumber || !taken.insert(next).second) {
            exchange.refuseField();
            return;
        }
        renumbered[drive] = next;
    }
    // The enumeration pairs each handle with the number its record gives, and every request by
    // number reaches the drive that holds it now: both must move together.
    for (const auto &[drive, next] : renumbered)
        setLogicalDriveNumber(*drive, next);
}

// The label up to its first zero, and the volume identifier that IDENTIFY LOGICAL DRIVE answers.
void label(Exchange &exchange)
{
    Device *drive = exchange.device().controller->logicalDrive(exchange.request().index);
    std::span<const uint8_t> data = exchange.receivedData();
    if (drive == nullptr || data.size() < kLabelOffset + kLabelLength) {
        exchange.refuseField();
        return;
    }
    const auto *text = reinterpret_cast<const char *>(data.data() + kLabelOffset);
    // A label that fills all 64 bytes has no zero, so the length is bounded instead of relying on
    // a terminator.
    drive->logicalDrive->label.assign(text, strnlen(text, kLabelLength));
    drive->logicalDrive->volumeIdentifier =
        static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
}

using StateChange = void (*)(LogicalDriveState &);

// Wraps a state change in the drive lookup and the refusal. The drive is looked up at each
// request, so a renumbering takes effect at once. The change is a plain function pointer held by
// value, so it must not need captures.
Responder onLogicalDrive(StateChange change)
{
    return [change](Exchange &exchange) {
        Device *drive = exchange.device().controller->logicalDrive(exchange.request().index);
        if (drive == nullptr) {
            exchange.refuseField();
            return;
        }
        change(drive->logicalDrive->state);
    };
}

} // namespace

void addLogicalDriveCommands(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kBypassVolumeState,
                  onLogicalDrive([](LogicalDriveState &state) { state.expandFailure = 0; }));
        table.add(kind, RequestFamily::Bmic, kAcceptMediaExchange,
                  onLogicalDrive([](LogicalDriveState &state) { state.mediaExchanged = 0; }));
        table.add(kind, RequestFamily::Bmic, kReorderLogicalDrives, reorder);
        table.add(kind, RequestFamily::Bmic, kLabelLogicalDrive, label);
    }
}

} // namespace OstrelSim
