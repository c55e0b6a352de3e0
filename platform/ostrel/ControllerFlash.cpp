/*
 * Answers the BMIC commands that change a controller's firmware, its NVRAM and the firmware of its
 * cache module and carriers. Controller pieces gather in order until the flash command checks them
 * as one image, writes the revision into the ROM image not in use and makes that one active. A
 * soft reset then copies the active image's revision into the model, where the identify reply
 * reads it. Cache-module and carrier images come whole in one request and change their revision at
 * once. The handlers work on the controller model of the exchange's device, so that device must
 * have one.
 */
#include "platform/ostrel/ControllerFlash.h"

#include "platform/ostrel/FirmwareImage.h"

#include <algorithm>
#include <optional>

namespace OstrelSim {
namespace {

constexpr uint8_t kSoftReset = 0x40;
constexpr uint8_t kNvramPassThrough = 0x46;
constexpr uint8_t kFlashAttachedDevice = 0x6C;
constexpr uint8_t kCollectBuffer = 0xD2;
constexpr uint8_t kFreeCollectedBuffer = 0xD3;
constexpr uint8_t kFlashControllerFirmware = 0xF7;
constexpr uint8_t kToggleActiveRom = 0xFC;

constexpr std::size_t kMaxPiece = 16384;
constexpr std::size_t kNvramSize = 256;
constexpr uint8_t kNvramWrite = 1;
constexpr uint8_t kCacheModuleTarget = 0;
constexpr uint8_t kCarrierTarget = 1;

ControllerFirmware &firmwareOf(Exchange &exchange)
{
    return exchange.device().controller->firmware;
}

uint8_t byteOf(uint32_t value, int shift)
{
    return static_cast<uint8_t>(value >> shift);
}

// The installed revision, or the flash error with the reason in the INFORMATION field, as a SEP
// refuses a bad image.
std::optional<std::string> install(Exchange &exchange, std::span<const uint8_t> image)
{
    FirmwareImage::Verdict verdict = FirmwareImage::check(image);
    if (verdict.refusal == FirmwareImage::kAccepted)
        return verdict.revision;
    exchange.checkCondition({kSenseKeyIllegalRequest, kAscCommandSequenceError, 0, verdict.refusal});
    // The exchange already carries its error here, so a caller that gets no revision has only to
    // leave its state unchanged.
    return std::nullopt;
}

void freeCollectedBuffer(Exchange &exchange)
{
    ControllerFirmware &firmware = firmwareOf(exchange);
    firmware.collected.clear();
    firmware.pieceCount = 0;
    // Pieces are numbered from 1, so a piece numbered 0 never matches.
    firmware.nextPiece = 1;
}

// The parameter interleaves the piece count and the piece number: count high, number high, count
// low, number low. Pieces come in order, each at most 16 KiB, all of one count.
void collectBuffer(Exchange &exchange)
{
    ControllerFirmware &firmware = firmwareOf(exchange);
    const uint32_t parameter = exchange.request().parameter;
    // Piece 2 of 3 arrives as 0x00000302: bits 31-24 and 15-8 give the count 3, bits 23-16 and 7-0
    // the number 2.
    const auto count = static_cast<uint16_t>(byteOf(parameter, 24) << 8 | byteOf(parameter, 8));
    const auto number = static_cast<uint16_t>(byteOf(parameter, 16) << 8 | byteOf(parameter, 0));
    std::span<const uint8_t> piece = exchange.receivedData();
    // The first piece after a free fixes the count, and later ones must repeat it. A count of 0
    // fails because the number is at least 1. A refused piece changes nothing, so the same number
    // can be sent again.
    const bool inOrder =
        number == firmware.nextPiece && number <= count && (firmware.pieceCount == 0 || firmware.pieceCount == count);
    if (!inOrder || piece.empty() || piece.size() > kMaxPiece) {
        exchange.refuseField();
        return;
    }
    firmware.collected.insert(firmware.collected.end(), piece.begin(), piece.end());
    firmware.pieceCount = count;
    ++firmware.nextPiece;
}

void flashControllerFirmware(Exchange &exchange)
{
    ControllerFirmware &firmware = firmwareOf(exchange);
    // After three of three pieces nextPiece is 4, which is the count plus one. The test for 0 is
    // needed because a freshly freed buffer, with count 0 and next piece 1, would also satisfy
    // that equation.
    const bool complete = firmware.pieceCount != 0 && firmware.nextPiece == firmware.pieceCount + 1u;
    std::optional<std::string> revision =
        install(exchange, complete ? std::span<const uint8_t>(firmware.collected) : std::span<const uint8_t>());
    // A refused flash keeps the collected pieces and both ROM images; the pieces go with a free or
    // a successful flash.
    if (!revision)
        return;
    const uint8_t inactive = firmware.activeRom ^ 1;
    firmware.roms[inactive] = *revision;
    firmware.activeRom = inactive;
    firmware.lastFlashParameter = exchange.request().parameter;
    ++firmware.flashes;
    freeCollectedBuffer(exchange);
}

void toggleActiveRom(Exchange &exchange)
{
    firmwareOf(exchange).activeRom ^= 1;
}

void softReset(Exchange &exchange)
{
    ControllerModel &model = *exchange.device().controller;
    // A flash or a toggle has only moved activeRom until now; this copy is what makes the chosen
    // image the running one.
    model.firmwareRevision = model.firmware.roms[model.firmware.activeRom];
    ++model.firmware.softResets;
}

// The I2C id in bits 31-24, 1 in bits 23-16 for a write; a read answers the device's 256 bytes.
void nvramPassThrough(Exchange &exchange)
{
    ControllerFirmware &firmware = firmwareOf(exchange);
    const Request &request = exchange.request();
    auto found = firmware.nvram.find(byteOf(request.parameter, 24));
    if (found == firmware.nvram.end()) {
        exchange.refuseField();
        return;
    }
    // Any operation byte other than 1 is taken as a read.
    if (byteOf(request.parameter, 16) != kNvramWrite) {
        exchange.sendData(found->second);
        return;
    }
    std::span<const uint8_t> image = exchange.receivedData();
    if (!request.movesDataOut() || image.size() > kNvramSize) {
        exchange.refuseField();
        return;
    }
    // An image shorter than 256 bytes replaces the start of the device's contents and leaves the
    // rest as it was.
    std::ranges::copy(image, found->second.begin());
}

void flashCacheModule(Exchange &exchange)
{
    ControllerFirmware &firmware = firmwareOf(exchange);
    if (!firmware.cacheModule) {
        exchange.refuseField();
        return;
    }
    if (std::optional<std::string> revision = install(exchange, exchange.receivedData()))
        firmware.cacheModuleRevision = *revision;
}

// The drive's number: its low byte in bits 31-24, its high byte in the flag byte.
void flashCarrier(Exchange &exchange)
{
    ControllerFirmware &firmware = firmwareOf(exchange);
    const Request &request = exchange.request();
    // With 0x0100 in the index and 0x05010000 as the parameter, the number is 0x0100 | 0x05 =
    // 0x0105, drive 261.
    const auto number = static_cast<uint16_t>((request.index & 0xFF00) | byteOf(request.parameter, 24));
    auto carrier = firmware.carriers.find(number);
    if (carrier == firmware.carriers.end()) {
        exchange.refuseField();
        return;
    }
    if (std::optional<std::string> revision = install(exchange, exchange.receivedData()))
        carrier->second = *revision;
}

void flashAttachedDevice(Exchange &exchange)
{
    const uint32_t parameter = exchange.request().parameter;
    const uint8_t target = byteOf(parameter, 16);
    // Target 0 is accepted only with the whole parameter 0. A carrier uses bits 31-24 for its
    // drive number, so there only the low 16 bits must be 0.
    if (target == kCacheModuleTarget && parameter == 0) {
        flashCacheModule(exchange);
        return;
    }
    if (target == kCarrierTarget && (parameter & 0xFFFF) == 0) {
        flashCarrier(exchange);
        return;
    }
    exchange.refuseField();
}

} // namespace

void addControllerFlash(ResponderTable &table)
{
    // A storage system's controller is flashed as a local one is.
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kFreeCollectedBuffer, freeCollectedBuffer);
        table.add(kind, RequestFamily::Bmic, kCollectBuffer, collectBuffer);
        table.add(kind, RequestFamily::Bmic, kFlashControllerFirmware, flashControllerFirmware);
        table.add(kind, RequestFamily::Bmic, kToggleActiveRom, toggleActiveRom);
        table.add(kind, RequestFamily::Bmic, kSoftReset, softReset);
        table.add(kind, RequestFamily::Bmic, kNvramPassThrough, nvramPassThrough);
        table.add(kind, RequestFamily::Bmic, kFlashAttachedDevice, flashAttachedDevice);
    }
}

} // namespace OstrelSim
