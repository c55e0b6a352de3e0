/*
 * Answers SCSI commands of SEPs, expanders and drives through responders that addSepScsi registers
 * by device kind and opcode. The read commands build their full reply and pass it to reply, which
 * checks the CDB length and cuts the bytes to the allocation length. writeBuffer feeds SepFirmware
 * and turns a refusal into sense data. When an image was installed it also performs the SEP's
 * reset, which brings the current configuration mode in line with NVRAM.
 */
#include "platform/ostrel/SepScsi.h"

#include "platform/ostrel/EnclosurePages.h"
#include "platform/ostrel/PayloadFields.h"
#include "platform/ostrel/SepConfigurationMode.h"

#include <vector>

namespace OstrelSim {
namespace {

using PayloadFields::bigEndian;

constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kReceiveDiagnosticResults = 0x1C;
constexpr uint8_t kWriteBuffer = 0x3B;
constexpr uint8_t kReadBuffer = 0x3C;
constexpr uint8_t kConfigurationPage = 0x01;
constexpr uint8_t kElementDescriptorPage = 0x07;
constexpr uint8_t kVendorMode = 0x01;
constexpr uint8_t kVersionBuffer = 0xD0;
constexpr uint8_t kActivateMode = 0x0F;
constexpr uint8_t kConfigurationMode = 0x26;

// Leaves the exchange as it is, with no data sent and no sense set.
void good(Exchange &)
{
}

// Sends a reply cut to the CDB's allocation length; a CDB shorter than `minimum` is refused.
void reply(Exchange &exchange, std::vector<uint8_t> bytes, std::size_t minimum, std::size_t allocationAt,
           std::size_t allocationWidth)
{
    std::span<const uint8_t> cdb = exchange.request().cdb;
    if (cdb.size() < minimum) {
        exchange.refuseField();
        return;
    }
    // Cuts but never pads: a 4-byte reply with an allocation length of 2 sends 2 bytes, with 255
    // still 4.
    bytes.resize(std::min<std::size_t>(bytes.size(), bigEndian(cdb, allocationAt, allocationWidth)));
    exchange.sendData(bytes);
}

std::string runningRevision(const Device &sep)
{
    return sep.firmware->revision();
}

void receiveDiagnosticResults(Exchange &exchange)
{
    const Device &sep = exchange.device();
    std::span<const uint8_t> cdb = exchange.request().cdb;
    // A CDB too short to name a page gets 0xFF, which matches neither page and ends in the
    // refusal.
    uint8_t page = cdb.size() > 2 ? cdb[2] : 0xFF;
    if (page == kConfigurationPage) {
        reply(exchange, EnclosurePages::configuration(*sep.target, runningRevision(sep)), 6, 3, 2);
    } else if (page == kElementDescriptorPage) {
        reply(exchange, EnclosurePages::elementDescriptors(*sep.target), 6, 3, 2);
    } else {
        exchange.refuseField();
    }
}

bool isVersionBuffer(std::span<const uint8_t> cdb)
{
    // The mode is the low five bits of byte 1; the length test comes first so that bytes 1 and 2
    // exist.
    return cdb.size() >= 10 && (cdb[1] & 0x1F) == kVendorMode && cdb[2] == kVersionBuffer;
}

void readSepBuffer(Exchange &exchange)
{
    if (!isVersionBuffer(exchange.request().cdb)) {
        exchange.refuseField();
        return;
    }
    const Device &sep = exchange.device();
    reply(exchange, EnclosurePages::subcomponentVersions(*sep.target, runningRevision(sep)), 10, 6, 3);
}

void readExpanderBuffer(Exchange &exchange)
{
    if (!isVersionBuffer(exchange.request().cdb)) {
        exchange.refuseField();
        return;
    }
    reply(exchange, EnclosurePages::expanderRevision(*exchange.device().target), 10, 6, 3);
}

// The vendor command 26 00 00 00 00 00 11 00 04 00: the NVRAM and the current configuration mode.
// A SEP that has no modes does not know the command.
void readConfigurationMode(Exchange &exchange)
{
    const std::optional<std::array<uint8_t, 2>> &modes = exchange.device().target->configurationModes;
    if (!modes) {
        exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidCommandOperationCode, 0, 0});
        return;
    }
    // The allocation length is in bytes 7 and 8; the 00 04 of the command above takes all four
    // reply bytes, NVRAM mode first.
    reply(exchange, {(*modes)[0], (*modes)[1], 0, 0}, 10, 7, 2);
}

void writeBuffer(Exchange &exchange)
{
    std::span<const uint8_t> cdb = exchange.request().cdb;
    if (cdb.size() < 10) {
        exchange.refuseField();
        return;
    }
    uint8_t mode = cdb[1] & 0x1F;
    // Offset is bytes 3 to 5 and length bytes 6 to 8, so neither exceeds 0xFFFFFF.
    uint32_t offset = bigEndian(cdb, 3, 3);
    uint32_t length = bigEndian(cdb, 6, 3);
    SepFirmware &firmware = *exchange.device().firmware;
    // Compared again after the transfer, because success alone does not tell whether an image was
    // installed: mode 0x0E just stores its data.
    const uint32_t activations = firmware.state().activations;
    std::optional<Sense> refused;
    if (mode == kActivateMode) {
        refused = firmware.activate();
    } else {
        std::span<const uint8_t> data = exchange.receivedData();
        // The data must come with the request, as long as the CDB says.
        if (length != 0 && data.size() < length) {
            exchange.refuseField();
            return;
        }
        // Data beyond the CDB's length is ignored, and a length of 0 passes an empty transfer.
        refused = firmware.download(mode, offset, data.first(length));
    }
    if (refused)
        exchange.checkCondition(*refused);
    // Installing an image is the SEP's reset.
    if (firmware.state().activations != activations) {
        resetConfigurationMode(exchange.device());
        exchange.noteMemoryChanged();
    }
}

} // namespace

void addSepScsi(ResponderTable &table)
{
    // These kinds share one answer, yet each needs its own entry, as a lookup matches the exact
    // kind.
    for (DeviceKind kind : {DeviceKind::Sep, DeviceKind::Expander, DeviceKind::Disk, DeviceKind::PhysicalDrive,
                            DeviceKind::ExternalController}) {
        table.add(kind, RequestFamily::Scsi, kTestUnitReady, good);
    }
    table.add(DeviceKind::Sep, RequestFamily::Scsi, kReceiveDiagnosticResults, receiveDiagnosticResults);
    table.add(DeviceKind::Sep, RequestFamily::Scsi, kReadBuffer, readSepBuffer);
    table.add(DeviceKind::Sep, RequestFamily::Scsi, kWriteBuffer, writeBuffer);
    table.add(DeviceKind::Sep, RequestFamily::Scsi, kConfigurationMode, readConfigurationMode);
    table.add(DeviceKind::Expander, RequestFamily::Scsi, kReadBuffer, readExpanderBuffer);
}

} // namespace OstrelSim
