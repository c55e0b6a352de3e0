/*
 * Keeps one erase word per physical drive and moves it from queued through running to ended. The
 * word holds the state in bits 0-2, the pattern in bits 5-7 and the percentage in the high byte.
 * An ERASE DRIVE request changes the words through apply, and each call of advanceErases takes
 * every queued or running erase one step further, ending in the drive's own eraseEnd.
 */
#include "platform/ostrel/EraseRequests.h"

#include "commands/payloads/EraseState.h"
#include "platform/ostrel/FleetNode.h"

#include <cstddef>
#include <cstring>

namespace OstrelSim {
namespace {

constexpr uint8_t kEraseDrive = 0xE4;
constexpr uint16_t kStateBits = 0x0007;
constexpr uint16_t kPatternBits = 0x00E0;
constexpr uint16_t kQueued = 1;
constexpr uint16_t kErasing = 2;
constexpr uint16_t kCompleted = 3;
constexpr uint16_t kFailed = 4;
constexpr uint16_t kAborted = 5;
constexpr uint16_t kHalfDone = 50 << 8;

struct EndRow {
    const char *name;
    uint16_t state;
};

const EndRow ends[] = {{"completed", kCompleted}, {"failed", kFailed}, {"aborted", kAborted}};

// A stop ends what has not ended; an enable clears what has.
uint16_t controlled(uint16_t word)
{
    // A stopped erase keeps its pattern but loses its percentage: 0x3242, running with pattern
    // 0x40, becomes 0x0045. A second request then turns 0x0045 into 0.
    const uint16_t state = word & kStateBits;
    if (state == kQueued || state == kErasing)
        return static_cast<uint16_t>((word & kPatternBits) | kAborted);
    return 0;
}

// In a request entry the low bits are an order, not a state: 1 queues and 2 stops or clears,
// though they share the constants of the states. Queuing replaces whatever word the drive had.
// Other values return before the changed flag is set.
void apply(Device &drive, uint16_t entry)
{
    TargetModel &target = *drive.target;
    const uint16_t request = entry & kStateBits;
    if (request == kQueued)
        target.details.eraseWord = static_cast<uint16_t>((entry & kPatternBits) | kQueued);
    else if (request == kErasing)
        target.details.eraseWord = controlled(target.details.eraseWord);
    else
        return;
    target.details.eraseWordChanged = true;
}

void eraseDrive(Exchange &exchange)
{
    const ControllerModel &controller = *exchange.device().controller;
    const std::span<const uint8_t> data = exchange.receivedData();
    if (data.size() < sizeof(_ERASE_STATE)) {
        exchange.refuseField();
        return;
    }
    // The size check comes first, so a record that is too short is refused on a small controller
    // too.
    if (!controller.large())
        return;
    uint32_t at = 0;
    std::memcpy(&at, data.data() + offsetof(_ERASE_STATE, wOffsetToPhysicalDriveEraseState), sizeof at);
    const std::size_t count = controller.maxPhysicalDrives;
    // The entries must start behind the fixed record and fit in the data completely, two bytes for
    // each possible drive: 128 drives need 256 bytes from the offset on.
    if (at < sizeof(_ERASE_STATE) || at + 2 * count > data.size()) {
        exchange.refuseField();
        return;
    }
    for (std::size_t number = 0; number < count; ++number) {
        // Entries are little-endian: bytes 41 00 make 0x0041, an erase queued with pattern 0x40.
        const uint16_t entry = static_cast<uint16_t>(data[at + 2 * number] | data[at + 2 * number + 1] << 8);
        // The position in the table is the device number. Numbers without a device, or with one
        // that is not a physical drive, are skipped.
        Device *drive = controller.numberedDevice(static_cast<uint16_t>(number));
        if (entry != 0 && drive != nullptr && drive->kind == DeviceKind::PhysicalDrive)
            apply(*drive, entry);
    }
}

} // namespace

void addEraseRequests(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice})
        table.add(kind, RequestFamily::Bmic, kEraseDrive, eraseDrive);
}

void advanceErases(ControllerModel &controller)
{
    // With a completed end, 0x0041 becomes 0x3242 on one call and 0x0043 on the next. Ended erases
    // and words of 0 stay as they are.
    for (const auto &[number, device] : controller.numbered) {
        if (device->kind != DeviceKind::PhysicalDrive)
            continue;
        DriveDetails &details = device->target->details;
        const uint16_t pattern = details.eraseWord & kPatternBits;
        const uint16_t state = details.eraseWord & kStateBits;
        if (state == kQueued)
            details.eraseWord = static_cast<uint16_t>(pattern | kHalfDone | kErasing);
        else if (state == kErasing)
            details.eraseWord = static_cast<uint16_t>(pattern | details.eraseEnd);
    }
}

// A missing key means completed; a name must match a row exactly.
uint8_t eraseEndState(const FleetNode &drive)
{
    if (!drive.has("eraseEnds"))
        return kCompleted;
    const FleetNode node = drive.at("eraseEnds");
    const std::string text = node.text(16);
    for (const EndRow &row : ends) {
        if (text == row.name)
            return static_cast<uint8_t>(row.state);
    }
    node.fail("expected completed, failed or aborted");
}

} // namespace OstrelSim
