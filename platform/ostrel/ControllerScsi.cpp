/*
 * Answers the SCSI commands a controller receives itself, with one handler per opcode entered in
 * the responder table. A handler reads the CDB from the exchange, checks its length before it
 * relies on the later bytes, and ends with data, a refused field or a check condition. The two
 * list reports grow a vector behind an 8-byte header, write the list length once the entries are
 * in, and pass through sendAllocated last. The wrapper command instead finds an enclosure by its
 * target byte and hands it the rest of the CDB.
 */
#include "platform/ostrel/ControllerScsi.h"

#include "platform/ostrel/AccessKeyField.h"
#include "platform/ostrel/HostAccessCommands.h"
#include "platform/ostrel/EnclosurePassThrough.h"
#include "platform/ostrel/PayloadFields.h"
#include "platform/ostrel/ScsiCodes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace OstrelSim {
namespace {

using PayloadFields::bigEndian;
using PayloadFields::putBigEndian;

constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kRescan = 0x02;
constexpr uint8_t kReportPhysicalLuns = 0xC3;
constexpr uint8_t kWrapped = 0xC5;
// Unlike the opcodes above it, this is a service action, matched against the low five bits of CDB
// byte 1.
constexpr uint8_t kReportHostModes = 0x18;
// An entry holds the mode number in byte 0 and the name from byte 4 on, which leaves 20 - 4 = 16
// bytes for the name.
constexpr std::size_t kHostModeEntry = 20;
constexpr std::size_t kHostModeName = 4;
constexpr uint8_t kExtendedReport = 2;
constexpr std::size_t kEntryBytes = 24;
// In a 24-byte entry the address starts at byte 0, the wwid at byte 8 and the device type stands
// at byte 16; bytes that are not written stay zero.
constexpr std::size_t kEntryDeviceType = 16;

const Sense kUnknownCommand{kSenseKeyIllegalRequest, kAscInvalidCommandOperationCode, 0, 0};

// Sends no data and raises no condition, so the exchange keeps the outcome it started with.
void good(Exchange &)
{
}

void rescan(Exchange &exchange)
{
    // A rescan is only counted; the controller's targets and drives stay as they are.
    ++exchange.device().controller->rescans;
}

// Cuts a SCSI reply to the allocation length of its CDB.
void sendAllocated(Exchange &exchange, std::vector<uint8_t> reply, uint32_t allocation)
{
    // A reply is cut but never padded. The list length was written before the cut, so it still
    // tells the full size: with two extended entries the reply is 8 + 48 = 56 bytes, and an
    // allocation of 8 returns just the header with the length 48.
    if (reply.size() > allocation)
        reply.resize(allocation);
    exchange.sendData(reply);
}

void reportPhysicalLuns(Exchange &exchange)
{
    std::span<const uint8_t> cdb = exchange.request().cdb;
    uint8_t reportType = cdb.size() > 1 ? cdb[1] : 0;
    // Ten bytes are needed because the allocation length is read from bytes 6 to 9. A CDB of one
    // byte or none counts as report type 0 above and is refused here for its length.
    if (cdb.size() < 10 || (reportType != 0 && reportType != kExtendedReport)) {
        exchange.refuseField();
        return;
    }
    std::size_t entryBytes = reportType == kExtendedReport ? kEntryBytes : 8;
    // The header is reserved first and filled after the loop, when the number of reachable targets
    // is known.
    std::vector<uint8_t> reply(8);
    for (const Device *target : exchange.device().targets) {
        if (!target->reachable())
            continue;
        // The position is kept as an index because resize may move the buffer; the iterators are
        // taken anew after it. The bytes resize adds are zero.
        std::size_t at = reply.size();
        reply.resize(at + entryBytes);
        std::copy(target->address.begin(), target->address.end(), reply.begin() + at);
        if (reportType != kExtendedReport)
            continue;
        std::copy(target->target->wwid.begin(), target->target->wwid.end(), reply.begin() + at + 8);
        reply[at + kEntryDeviceType] = target->target->reportType;
    }
    // The length leaves out the 8-byte header: three reachable targets give 24 in the plain form
    // and 72 in the extended one.
    putBigEndian(reply.data(), static_cast<uint32_t>(reply.size() - 8), 4);
    reply[4] = reportType;
    sendAllocated(exchange, std::move(reply), bigEndian(cdb, 6, 4));
}

// The byte by which a storage system's controller addresses one of its enclosures.
uint8_t targetByte(const ControllerModel &controller, const EnclosureModel &enclosure)
{
    // With 8 or 16 drives per bus the high four bits hold the box index counted from one, so box
    // index 0 with target id 3 gives 0x13. Otherwise the box index starts at bit 5 and the
    // selector is bit 4, so box index 1, selector 1 and target id 2 give 0x32. The target id has
    // to fit the low four bits in both layouts.
    if (controller.drivesPerBus == 8 || controller.drivesPerBus == 16) {
        return static_cast<uint8_t>(((enclosure.boxIndex + 1) << 4) | enclosure.targetId);
    }
    return static_cast<uint8_t>((enclosure.boxIndex << 5) | (enclosure.selector << 4) | enclosure.targetId);
}

// Compares the computed byte of each present enclosure and takes the first match, or null if there
// is none. The device keeps ownership of the model returned.
EnclosureModel *addressedEnclosure(const ControllerModel &controller, uint8_t target)
{
    for (const Device *enclosure : controller.presentEnclosures()) {
        if (targetByte(controller, *enclosure->enclosure) == target)
            return enclosure->enclosure.get();
    }
    return nullptr;
}

void wrapped(Exchange &exchange)
{
    std::span<const uint8_t> cdb = exchange.request().cdb;
    // Byte 1 names the enclosure and the wrapped command starts at byte 3, so four bytes are the
    // least that carry an opcode for it.
    if (cdb.size() < 4) {
        exchange.refuseField();
        return;
    }
    EnclosureModel *enclosure = addressedEnclosure(*exchange.device().controller, cdb[1]);
    // A well-formed wrapper for an absent enclosure gets a sense of its own, apart from the
    // refused field of a CDB that is too short.
    if (enclosure == nullptr) {
        exchange.checkCondition({kSenseKeyIllegalRequest, kAscLogicalUnitNotSupported, 0, 0});
        return;
    }
    answerWrapped(exchange, *enclosure, cdb.subspan(3));
}

// REPORT HOST MODES: the list length, the generation (0) and one 20-byte entry per mode. The other
// service actions tell of the hosts that reach the controller.
void accessControlIn(Exchange &exchange)
{
    std::span<const uint8_t> cdb = exchange.request().cdb;
    // A short CDB is answered like an unknown command, before the service action or the key is
    // looked at.
    if (cdb.size() < 16) {
        exchange.checkCondition(kUnknownCommand);
        return;
    }
    // The upper three bits of byte 1 are masked off, so 0x38 selects the host modes just as 0x18
    // does. For other service actions a false result from reportHostAccess means that the
    // condition has to be raised here.
    if ((cdb[1] & 0x1F) != kReportHostModes) {
        if (!reportHostAccess(exchange))
            exchange.checkCondition(kUnknownCommand);
        return;
    }
    const HostSide &host = exchange.device().controller->host;
    // The key in the CDB is checked before the list is built, so a host whose key does not open
    // the device gets no mode names.
    if (!keyOpens(cdb, host.deviceKey)) {
        exchange.refuseField();
        return;
    }
    std::vector<uint8_t> reply(8);
    for (const auto &[number, name] : host.hostModes) {
        std::size_t at = reply.size();
        reply.resize(at + kHostModeEntry);
        reply[at] = number;
        // A name longer than 16 bytes is cut and a shorter one is followed by the zeros from
        // resize. A name that fills all 16 bytes has no terminator.
        std::copy_n(name.begin(), std::min(name.size(), kHostModeEntry - kHostModeName),
                    reply.begin() + at + kHostModeName);
    }
    // This length counts everything after its own four bytes, the generation included, unlike the
    // one in REPORT PHYSICAL LUNS: two modes make 8 + 40 = 48 bytes and a length of 44.
    putBigEndian(reply.data(), static_cast<uint32_t>(reply.size() - 4), 4);
    sendAllocated(exchange, std::move(reply), bigEndian(cdb, 10, 4));
}

} // namespace

void addControllerScsi(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Scsi, kTestUnitReady, good);
        table.add(kind, RequestFamily::Scsi, kRescan, rescan);
        table.add(kind, RequestFamily::Scsi, kReportPhysicalLuns, reportPhysicalLuns);
    }
    // The wrapper and the access control command are entered for remote devices alone; the three
    // commands above serve both kinds.
    table.add(DeviceKind::RemoteDevice, RequestFamily::Scsi, kWrapped, wrapped);
    table.add(DeviceKind::RemoteDevice, RequestFamily::Scsi, kAccessControlIn, accessControlIn);
}

} // namespace OstrelSim
