/*
 * Fills the library's record from a request without copying buffers: it points at the caller's
 * CDB, data and sense, which must outlive its use.
 */
#include "transport/LibraryRecord.h"

OSTREL_SCSI_REQUEST makeScsiRecord(const ScsiRequest &request, const unsigned char *cdb, uint8_t cdbLength)
{
    OSTREL_SCSI_REQUEST record{};
    record.cdb = const_cast<unsigned char *>(cdb);
    record.cdbLength = cdbLength;
    record.data = request.data;
    record.dataLength = request.dataLength;
    record.requestWord = request.requestWord;
    record.sense = request.sense;
    record.senseLength = request.senseLength;
    return record;
}
