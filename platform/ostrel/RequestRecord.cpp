/*
 * Translates between the caller's raw control record and the Request and Outcome types. Decoding
 * checks the control code, the record length and the direction before it reads the record, then
 * fills the request by record type; the pass-through form adds an address and shares the SCSI
 * path. Completion writes the status fields back into the same record. It checks no length itself,
 * so it should follow a successful decode.
 */
#include "platform/ostrel/RequestRecord.h"

#include <cstddef>
#include <cstring>

namespace OstrelSim {
namespace {

// Copies bytes instead of assigning through a typed pointer, so the caller's record needs no
// particular alignment.
template <class Field>
void store(unsigned char *record, std::size_t offset, Field value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// The two controller directions are valid with the SCSI control code only; a pass-through request
// that uses them is rejected.
bool validDirection(uint32_t controlCode, uint32_t direction)
{
    switch (direction) {
    case OSTREL_DIRECTION_IN:
    case OSTREL_DIRECTION_OUT:
    case OSTREL_DIRECTION_NONE:
        return true;
    case OSTREL_DIRECTION_CONTROLLER_OUT:
    case OSTREL_DIRECTION_CONTROLLER_NONE:
        return controlCode == OSTREL_CONTROL_SCSI;
    default:
        return false;
    }
}

// Zero stands for an unknown control code, which decode reports as not supported before it looks
// at the length.
uint32_t expectedLength(uint32_t controlCode)
{
    switch (controlCode) {
    case OSTREL_CONTROL_BMIC:
        return sizeof(OSTREL_BMIC_REQUEST);
    case OSTREL_CONTROL_SCSI:
        return sizeof(OSTREL_SCSI_REQUEST);
    case OSTREL_CONTROL_PASSTHRU:
        return sizeof(OSTREL_PASSTHRU_REQUEST);
    default:
        return 0;
    }
}

// A buffer with a length must have an address.
bool validBuffer(const void *address, uint32_t length)
{
    return address != nullptr || length == 0;
}

// The data and sense buffers and the request word, which BMIC and SCSI records share.
template <class Record>
uint32_t decodeBuffers(const Record &record, Request &request)
{
    // Both buffers are checked before the request takes any of these fields. A null address with
    // length zero passes, so later code must go by the length.
    if (!validBuffer(record.data, record.dataLength) || !validBuffer(record.sense, record.senseLength)) {
        return OSTREL_STATUS_INVALID_PARAMETER;
    }
    request.requestWord = record.requestWord;
    request.data = static_cast<uint8_t *>(record.data);
    request.dataLength = record.dataLength;
    request.sense = static_cast<uint8_t *>(record.sense);
    request.senseLength = record.senseLength;
    return OSTREL_STATUS_SUCCESS;
}

} // namespace

uint32_t RequestRecord::decode(uint32_t direction, uint32_t length, Request &request) const
{
    uint32_t expected = expectedLength(controlCode_);
    if (expected == 0)
        return OSTREL_STATUS_NOT_SUPPORTED;
    // The length must match exactly; a longer record is refused just like a shorter one.
    if (length != expected || !validDirection(controlCode_, direction)) {
        return OSTREL_STATUS_INVALID_PARAMETER;
    }
    // Set before the record's own checks, so a request whose decoding fails may be partly filled
    // and should not be used.
    request.direction = direction;
    if (controlCode_ == OSTREL_CONTROL_BMIC)
        return decodeBmic(request);
    if (controlCode_ == OSTREL_CONTROL_SCSI) {
        OSTREL_SCSI_REQUEST record;
        std::memcpy(&record, record_, sizeof record);
        request.kind = RequestKind::Scsi;
        return decodeScsi(record, request);
    }
    OSTREL_PASSTHRU_REQUEST record;
    std::memcpy(&record, record_, sizeof record);
    request.kind = RequestKind::PassThrough;
    std::memcpy(request.address.data(), record.address, sizeof record.address);
    return decodeScsi(record.request, request);
}

uint32_t RequestRecord::decodeBmic(Request &request) const
{
    OSTREL_BMIC_REQUEST record;
    std::memcpy(&record, record_, sizeof record);
    request.kind = RequestKind::Bmic;
    request.opcode = record.opcode;
    request.parameter = record.parameter;
    request.index = record.index;
    request.tag = record.tag;
    return decodeBuffers(record, request);
}

uint32_t RequestRecord::decodeScsi(const OSTREL_SCSI_REQUEST &record, Request &request) const
{
    // Ensures that the first CDB byte exists before it is read as the opcode, and limits the CDB
    // to 16 bytes.
    if (record.cdb == nullptr || record.cdbLength == 0 || record.cdbLength > 16) {
        return OSTREL_STATUS_INVALID_PARAMETER;
    }
    // The span refers to the caller's CDB without copying it, so that memory must outlive the
    // request.
    request.cdb = {static_cast<const uint8_t *>(record.cdb), record.cdbLength};
    request.opcode = request.cdb[0];
    return decodeBuffers(record, request);
}

// Only the SCSI status, command status and sense length are written; the rest of the record stays
// as the caller left it.
void RequestRecord::complete(const Outcome &outcome) const
{
    auto *record = static_cast<unsigned char *>(record_);
    switch (controlCode_) {
    case OSTREL_CONTROL_BMIC:
        store(record, offsetof(OSTREL_BMIC_REQUEST, scsiStatus), outcome.scsiStatus);
        store(record, offsetof(OSTREL_BMIC_REQUEST, commandStatus), outcome.commandStatus);
        store(record, offsetof(OSTREL_BMIC_REQUEST, senseLength), outcome.senseLength);
        return;
    case OSTREL_CONTROL_SCSI:
        completeScsi(record, outcome);
        return;
    case OSTREL_CONTROL_PASSTHRU:
        // The SCSI record sits inside the pass-through record, so its field offsets count from
        // there.
        completeScsi(record + offsetof(OSTREL_PASSTHRU_REQUEST, request), outcome);
        return;
    default:
        return;
    }
}

void RequestRecord::completeScsi(unsigned char *record, const Outcome &outcome)
{
    store(record, offsetof(OSTREL_SCSI_REQUEST, scsiStatus), outcome.scsiStatus);
    store(record, offsetof(OSTREL_SCSI_REQUEST, commandStatus), outcome.commandStatus);
    store(record, offsetof(OSTREL_SCSI_REQUEST, senseLength), outcome.senseLength);
}

} // namespace OstrelSim
