/*
 * Answers SCSI and ATA commands for drives out of their models. addDriveScsi enters one handler
 * per opcode in the responder table. A handler fetches the model through driveOf, checks the CDB
 * fields it depends on, and then takes its reply from DriveReplies or, for the capacity reads,
 * builds it itself. An empty reply from DriveReplies means that the drive lacks what was asked,
 * and is turned into a refused field. The handlers keep no state between requests; the result goes
 * into the Exchange.
 */
#include "platform/ostrel/DriveScsi.h"

#include "platform/ostrel/DriveReplies.h"
#include "platform/ostrel/IdentificationPage.h"
#include "platform/ostrel/PayloadFields.h"

#include <algorithm>

namespace OstrelSim {

namespace {

using PayloadFields::bigEndian;

constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kReadCapacity10 = 0x25;
constexpr uint8_t kLogSense = 0x4D;
constexpr uint8_t kModeSense10 = 0x5A;
constexpr uint8_t kAtaPassThrough16 = 0x85;
constexpr uint8_t kServiceActionIn16 = 0x9E;
constexpr uint8_t kReadCapacity16 = 0x10;
constexpr uint8_t kRigidDiskPage = 0x04;
constexpr uint8_t kIdentifyDevice = 0xEC;
constexpr uint8_t kReadLogExt = 0x2F;
// A bare ATA command block: two task-file images, the command in byte 14, the log address (LBA
// low) in byte 10. ATA PASS-THROUGH(16) carries the command in byte 14 and LBA low in byte 8.
constexpr std::size_t kAtaBlockCommand = 14;
constexpr std::size_t kAtaBlockLogAddress = 10;
constexpr std::size_t kPassThroughLogAddress = 8;
constexpr uint8_t kSataDevice = 1;

// The allocation length is a ceiling, not a demand: a 32-byte reply with allocation 12 sends 12
// bytes, and one with allocation 64 still sends 32. An allocation of 0 sends nothing and is no
// error on a data-in request. Exchange cuts once more to the caller's buffer.
void sendCut(Exchange &exchange, std::vector<uint8_t> reply, std::size_t allocation)
{
    reply.resize(std::min(reply.size(), allocation));
    exchange.sendData(reply);
}

// Refuses the request when the drive has no model or the CDB is shorter than it must be.
const TargetModel *driveOf(Exchange &exchange, std::size_t shortestCdb)
{
    const TargetModel *drive = exchange.device().target.get();
    // Handlers index the CDB without further checks, so shortestCdb must exceed the highest byte
    // they read. The refusal is already recorded when null comes back; the handler only has to
    // return.
    if (drive == nullptr || exchange.request().cdb.size() < shortestCdb) {
        exchange.refuseField();
        return nullptr;
    }
    return drive;
}

void inquiry(Exchange &exchange)
{
    const TargetModel *drive = driveOf(exchange, 6);
    if (drive == nullptr)
        return;
    std::span<const uint8_t> cdb = exchange.request().cdb;
    std::vector<uint8_t> reply = asksVitalProductData(cdb) ? DriveReplies::vitalProductData(*drive, cdb[2])
                                                           : DriveReplies::standardInquiry(*drive);
    if (reply.empty()) {
        exchange.refuseField();
        return;
    }
    sendInquiryReply(exchange, std::move(reply));
}

void modeSense(Exchange &exchange)
{
    const TargetModel *drive = driveOf(exchange, 10);
    if (drive == nullptr)
        return;
    std::span<const uint8_t> cdb = exchange.request().cdb;
    // The mask drops the page control bits, so current, changeable and default values get the same
    // answer: 0x44 is served like 0x04. Byte 3 is the subpage, and only subpage 0 exists here.
    if ((cdb[2] & 0x3F) != kRigidDiskPage || cdb[3] != 0) {
        exchange.refuseField();
        return;
    }
    sendCut(exchange, DriveReplies::rigidDiskPage(*drive), bigEndian(cdb, 7, 2));
}

// READ CAPACITY reports the address of the last block, not the number of blocks: 1000 blocks give
// 999. A drive of 0 blocks gives 0, because the subtraction would wrap to the largest 64-bit
// number.
uint64_t lastBlock(const TargetModel &drive)
{
    return drive.blocks == 0 ? 0 : drive.blocks - 1;
}

void readCapacity10(Exchange &exchange)
{
    const TargetModel *drive = driveOf(exchange, 10);
    if (drive == nullptr)
        return;
    std::vector<uint8_t> reply(8);
    // The field has 32 bits. A larger address is held at 0xFFFFFFFF, which tells the reader to use
    // READ CAPACITY(16), instead of losing its high bits and looking like a small drive.
    const uint64_t last = std::min<uint64_t>(lastBlock(*drive), 0xFFFFFFFF);
    for (int i = 0; i < 4; ++i)
        reply[i] = static_cast<uint8_t>(last >> (24 - 8 * i));
    // The block length is big-endian in bytes 4-7, and the two low bytes are filled: 512 gives 02
    // 00, 4096 gives 10 00.
    reply[6] = static_cast<uint8_t>(drive->blockSize >> 8);
    reply[7] = static_cast<uint8_t>(drive->blockSize);
    exchange.sendData(reply);
}

void readCapacity16(Exchange &exchange)
{
    const TargetModel *drive = driveOf(exchange, 16);
    if (drive == nullptr)
        return;
    std::span<const uint8_t> cdb = exchange.request().cdb;
    // Opcode 0x9E is shared by several commands, told apart by the service action in the low five
    // bits of byte 1.
    if ((cdb[1] & 0x1F) != kReadCapacity16) {
        exchange.refuseField();
        return;
    }
    std::vector<uint8_t> reply(32);
    const uint64_t last = lastBlock(*drive);
    for (int i = 0; i < 8; ++i)
        reply[i] = static_cast<uint8_t>(last >> (56 - 8 * i));
    reply[10] = static_cast<uint8_t>(drive->blockSize >> 8);
    reply[11] = static_cast<uint8_t>(drive->blockSize);
    sendCut(exchange, reply, bigEndian(cdb, 10, 4));
}

void logSense(Exchange &exchange)
{
    const TargetModel *drive = driveOf(exchange, 10);
    if (drive == nullptr)
        return;
    std::span<const uint8_t> cdb = exchange.request().cdb;
    // Bytes 5-6 are the parameter pointer and bytes 7-8 the allocation length. The page control
    // bits above the page code are ignored.
    std::vector<uint8_t> page =
        DriveReplies::logPage(*drive, cdb[2] & 0x3F, static_cast<uint16_t>(bigEndian(cdb, 5, 2)));
    if (page.empty()) {
        exchange.refuseField();
        return;
    }
    sendCut(exchange, page, bigEndian(cdb, 7, 2));
}

// Common end of both ATA routes, which differ only in the CDB byte that holds the log address. A
// command other than the two known ones leaves the reply empty and is refused just like a log the
// drive lacks.
void ataCommand(Exchange &exchange, const TargetModel &drive, uint8_t command, uint8_t logAddress)
{
    std::vector<uint8_t> reply;
    if (command == kIdentifyDevice)
        reply = DriveReplies::ataIdentify(drive);
    else if (command == kReadLogExt)
        reply = DriveReplies::ataLog(drive, logAddress);
    if (reply.empty()) {
        exchange.refuseField();
        return;
    }
    exchange.sendData(reply);
}

void ataPassThrough(Exchange &exchange)
{
    const TargetModel *drive = driveOf(exchange, 16);
    if (drive == nullptr)
        return;
    std::span<const uint8_t> cdb = exchange.request().cdb;
    ataCommand(exchange, *drive, cdb[kAtaBlockCommand], cdb[kPassThroughLogAddress]);
}

// A SATA drive of another controller reads a 16-byte block as an ATA command; anything else with
// opcode 0 is a TEST UNIT READY.
void ataOrTestUnitReady(Exchange &exchange)
{
    const TargetModel *drive = exchange.device().target.get();
    std::span<const uint8_t> cdb = exchange.request().cdb;
    // driveOf is not used here, because a missing model or a short block is no error for this
    // opcode: it means TEST UNIT READY, and returning leaves the exchange's outcome untouched.
    if (drive == nullptr || drive->deviceType != kSataDevice || cdb.size() < 16)
        return;
    ataCommand(exchange, *drive, cdb[kAtaBlockCommand], cdb[kAtaBlockLogAddress]);
}

} // namespace

void addDriveScsi(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::PhysicalDrive, DeviceKind::OtherPhysicalDrive}) {
        table.add(kind, RequestFamily::Scsi, kInquiry, inquiry);
        table.add(kind, RequestFamily::Scsi, kModeSense10, modeSense);
        table.add(kind, RequestFamily::Scsi, kReadCapacity10, readCapacity10);
        table.add(kind, RequestFamily::Scsi, kServiceActionIn16, readCapacity16);
        table.add(kind, RequestFamily::Scsi, kLogSense, logSense);
        table.add(kind, RequestFamily::Scsi, kAtaPassThrough16, ataPassThrough);
    }
    // A bare ATA block whose first byte is 0 arrives under opcode 0, so this entry has to serve
    // both meanings. Drives of array controllers get no such entry from here.
    table.add(DeviceKind::OtherPhysicalDrive, RequestFamily::Scsi, kTestUnitReady, ataOrTestUnitReady);
}

} // namespace OstrelSim
